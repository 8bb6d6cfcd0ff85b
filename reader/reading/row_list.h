// The list screens in the style of the message list that show other rows than
// the messages of one area in number order: the messages found by a search and
// the discussions of an area as trees.
//
// Row 1 holds the column titles, rows 2 to L - 1 one entry each under a
// highlight bar, row L the caller's line and buttons; the paging buttons sit in
// the last column. Down, Up, PgDn and PgUp (and clicks on "^" and "v") move
// and page as in the message list; a click on a row moves the highlight there,
// a second click on the same cell opens the entry as Enter does. Every other
// key, and a click on row L, goes to the caller. A resize of the terminal lays
// the list out again on the same entry.
#pragma once

#include <functional>
#include <optional>

#include "reader/toolkit/list_input.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

struct RowList {
  int count = 0;
  // Titles and row L, after the screen was cleared.
  std::function<void()> drawFrame;
  // One entry on its row, highlighted or not, from column 1 up to the paging column.
  std::function<void(int entry, int row, bool highlighted)> drawEntry;
};

// What the caller does with a key or a click on row L, for the highlighted
// entry: a value ends the list, nothing lets it wait again. `redraw` asks for
// the whole screen again (after a help page that cleared it, say).
struct RowAction {
  std::optional<int> result;
  bool redraw = false;
  bool refused = false;  // beep
};
using RowActor = std::function<RowAction(const ListInput& input, int entry)>;

// The value Enter and a double click hand to the actor as their key.
inline constexpr uint8_t kRowOpen = 13;

// Runs the list from the entry `start` until the actor gives a result.
int runRowList(ScreenContext& ctx, const RowList& list, int start, const RowActor& act);

}  // namespace reader
