/*
 * Runs a list screen whose rows are drawn by callbacks. The loop in runRowList paints the
 * highlight, waits, takes the highlight off and offers the input first to moved, then to the
 * actor, whose result ends the loop. RowScreen holds the position as a page start plus a row,
 * shared by the drawing and moving functions. Drawing a page leaves the highlight out, so the loop
 * or the resize handler adds it afterwards.
 */
#include "reader/reading/row_list.h"

#include <algorithm>

#include "platform/keys.h"
#include "reader/reading/list_paging.h"
#include "reader/toolkit/pick_list.h"
#include "reader/toolkit/screen_size.h"

namespace reader {
namespace {

namespace scan = platform::keys::scan;

struct RowScreen {
  ScreenContext& ctx;
  const RowList& list;
  int first = 0;  // the entry on row 2
  int row = 0;    // the highlight, 0 to page length - 1
  std::optional<std::pair<int, int>> lastClick;

  int rows() const { return ctx.console.screenLength(); }
  int width() const { return ctx.console.screenWidth(); }
  // At least 1, as showOnPage divides by it.
  int pageLength() const { return std::max(rows() - 2, 1); }
  int highlighted() const { return first + row; }
  // Pages start at multiples of the page length: 25 screen rows give pages of 23, so entry 30 sets
  // first to 23 and row to 7.
  void showOnPage(int entry) {
    first = entry - entry % pageLength();
    row = entry % pageLength();
  }
};

void drawPage(RowScreen& s) {
  for (int row = 2; row <= s.rows() - 1; ++row) {
    const int entry = s.first + row - 2;
    if (entry < s.list.count) {
      s.list.drawEntry(entry, row, false);
    } else {
      // Blanking clears what a fuller page left here. It covers the paging column too, so the
      // buttons are drawn after the loop.
      useColours(s.ctx, ColourEntry::D, ColourEntry::A);
      writeBlanks(s.ctx, 1, row, s.width());
    }
  }
  drawPagingButtons(s.ctx, s.first > 0, s.first + s.pageLength() < s.list.count);
}

void drawScreen(RowScreen& s) {
  cursorHidden(s.ctx);
  clearScreen(s.ctx);
  s.list.drawFrame();
  drawPage(s);
}

// A step within the page draws nothing here: runRowList has already taken the bar off the old row
// and paints it on the new one.
void moveBy(RowScreen& s, PageMove (*move)(ListPage&, int count, int pageLength)) {
  ListPage page{s.first, s.row};
  const PageMove result = move(page, s.list.count, s.pageLength());
  s.first = page.first;
  s.row = page.row;
  if (result == PageMove::refused) beep(s.ctx);
  if (result == PageMove::turned) drawPage(s);
}

// Movement the list does itself; false for input that goes to the caller.
bool moved(RowScreen& s, ListInput& input) {
  if (input.kind == ListInput::Kind::extendedKey) {
    switch (input.code) {
      case scan::down: moveBy(s, stepDown); return true;
      case scan::up: moveBy(s, stepUp); return true;
      case scan::pageDown: moveBy(s, pageForward); return true;
      case scan::pageUp: moveBy(s, pageBack); return true;
      case scan::home: moveBy(s, toFirst); return true;
      case scan::end: moveBy(s, toLast); return true;
      default: return false;
    }
  }
  if (input.kind != ListInput::Kind::click) return false;
  const std::pair<int, int> cell{input.column, input.row};
  const bool again = s.lastClick == cell;
  s.lastClick = cell;
  if (input.row >= s.rows()) return false;
  if (input.column == s.width()) {
    moveBy(s, input.row <= 3 ? pageBack : pageForward);
    return true;
  }
  // A click on the title row counts as row 2, one below the last entry as that entry.
  const int target = std::min(std::max(input.row, 2) - 2, s.list.count - 1 - s.first);
  // Opening needs the same cell twice with the highlight still on its row. The click is then
  // replaced by kRowOpen, and false passes it to the actor.
  if (!(again && target == s.row)) {
    s.row = target;
    return true;
  }
  input = ListInput{};
  input.code = kRowOpen;
  return false;
}

}  // namespace

int runRowList(ScreenContext& ctx, const RowList& list, int start, const RowActor& act) {
  RowScreen s{ctx, list, 0, 0, std::nullopt};
  // The terminal changed size: the same entry, laid out anew, also under a box
  // shown over the list.
  const auto drawOnHighlighted = [&s] {
    const int entry = s.highlighted();
    s.showOnPage(entry);
    drawScreen(s);
    s.list.drawEntry(entry, entry - s.first + 2, true);
  };
  SizeWatch watch(ctx, drawOnHighlighted);
  s.showOnPage(std::clamp(start, 0, std::max(list.count - 1, 0)));
  drawScreen(s);
  for (;;) {
    const int entry = s.highlighted();
    list.drawEntry(entry, entry - s.first + 2, true);
    showMouse(ctx);
    const bool waited = waitForKeyOrPress(ctx, false, &watch);
    hideMouse(ctx);
    if (!waited) {
      drawOnHighlighted();
      continue;
    }
    // Done before the input is handled, because moving changes first and row while `entry` still
    // names the old position.
    list.drawEntry(entry, entry - s.first + 2, false);
    ListInput input = takeListInput(ctx);
    if (moved(s, input)) continue;
    const RowAction action = act(input, s.highlighted());
    if (action.result) return *action.result;
    if (action.refused) beep(ctx);
    if (action.redraw) drawScreen(s);
  }
}

}  // namespace reader
