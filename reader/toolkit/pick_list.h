// The full-screen pick list that the area selection and the origin selection
// share: one page of entries on rows 1 to L - 1 with a highlight bar, the
// paging buttons "^" and "v" at the right edge, and a prompt on row L.
//
// The list moves and pages by itself; a choice of a selectable entry, Esc and
// the commands that the calling selection acts on itself (help, shell, stop,
// creating an entry, a click on the prompt) go to the caller, which either
// ends the list with a result or lets it go on from where it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "reader/toolkit/list_input.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

enum class PickCommand {
  nothing,  // beep
  up,
  down,
  pageUp,
  pageDown,
  first,    // Home
  last,     // End
  choose,   // the highlighted entry
  leave,    // Esc
  // Left to the calling selection:
  help,
  shell,
  stop,
  create,
  clickOnPrompt,
};

struct PickList {
  // Page down never starts a page beyond the last full page (nor below 0).
  int count = 0;
  std::string_view prompt;
  // The entry as it is shown: CP437 bytes, written as glyphs.
  std::function<std::string(int entry)> entryText;
  std::function<bool(int entry)> selectable;
  // What a key means here; clicks are the list's own.
  std::function<PickCommand(const ListInput& key)> keyCommand;
};

// The keys both lists share: Up, Down, PgUp, PgDn, Home, End, Ins (create),
// Enter and Esc; anything else is nothing.
PickCommand pickCursorKeyCommand(const ListInput& key);

struct PickState {
  int first = 0;  // the entry on row 1
  int row = 0;    // the highlight, 0 to L - 2
};

// The position of `entry` on the page that starts at the multiple of the page
// length at or below it.
PickState pickStateAt(int entry, int pageLength);

struct PickEnd {
  PickCommand command = PickCommand::leave;  // choose, leave or one of the caller's
  int entry = 0;                             // for choose
};

// What the caller does with a choice, Esc or one of its commands: a result
// ends the list, nothing lets it wait for the next input.
using PickAction = std::function<std::optional<int>(const PickEnd& end)>;

// Draws the page and runs the list from `state` until `act` gives a result.
// When the screen changes size the page is laid out again around the
// highlighted entry, which stays highlighted.
int runPickList(ScreenContext& ctx, const PickList& list, PickState state, const PickAction& act);

// Draws the whole page: entries, paging buttons and prompt.
void drawPickPage(ScreenContext& ctx, const PickList& list, const PickState& state);

// The paging buttons at the right edge, usable in O on N and unusable in Q on P:
// "^" on rows 1 to 3, "v" on rows 5 to 7. The message list has the same pair.
void drawPagingButtons(ScreenContext& ctx, bool upUsable, bool downUsable);

}  // namespace reader
