/*
 * Runs a full-screen list that is paged, highlighted and answered by key or mouse. runPickList()
 * draws a page, waits, turns the input into a PickCommand and either moves the highlight itself or
 * hands the command to the caller's action, whose result ends the list. The position is a
 * PickState: the entry on the first row plus the highlighted row, counted from 0, so their sum is
 * the current entry. Screen size is asked for afresh on use, which lets a resize change the page
 * length in mid-run.
 */
#include "reader/toolkit/pick_list.h"

#include <algorithm>

#include "platform/keys.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

int rows(const ScreenContext& ctx) { return ctx.console.screenLength(); }
int columns(const ScreenContext& ctx) { return ctx.console.screenWidth(); }
// The bottom row is kept for the prompt. The minimum of 1 also keeps pickStateAt() from dividing
// by zero.
int pageLength(const ScreenContext& ctx) { return std::max(rows(ctx) - 1, 1); }

// An entry on its row, cut before the paging column.
void writeEntry(ScreenContext& ctx, const PickList& list, int entry, int row, bool highlighted) {
  if (highlighted)
    useColours(ctx, ColourEntry::A, ColourEntry::M);
  else
    useColours(ctx, ColourEntry::M, ColourEntry::A);
  std::string text = list.entryText(entry);
  // The inner limit of 0 matters: a negative width cast to size_t would become huge and cut
  // nothing.
  text.resize(std::min<size_t>(text.size(), size_t(std::max(columns(ctx) - 1, 0))));
  writeGlyphs(ctx, 1, row, text);
}

void writeButton(ScreenContext& ctx, int row, char glyph, bool usable) {
  if (usable)
    useColours(ctx, ColourEntry::O, ColourEntry::N);
  else
    useColours(ctx, ColourEntry::Q, ColourEntry::P);
  writeGlyphs(ctx, columns(ctx), row, std::string_view(&glyph, 1));
}

void moveDown(ScreenContext& ctx, const PickList& list, PickState& state) {
  if (state.first + state.row >= list.count - 1) return beep(ctx);
  if (++state.row > pageLength(ctx) - 1) {
    state.first += pageLength(ctx);
    state.row = 0;
    drawPickPage(ctx, list, state);
  }
}

// The entry is taken before the row is decremented. With pages of 24, going up from first 12, row
// 0 gives first 0 and row 11, not the bottom row.
void moveUp(ScreenContext& ctx, const PickList& list, PickState& state) {
  const int entry = state.first + state.row;
  if (entry <= 0) return beep(ctx);
  if (--state.row < 0) {
    state.first = std::max(state.first - pageLength(ctx), 0);
    state.row = entry - 1 - state.first;
    drawPickPage(ctx, list, state);
  }
}

void pageDown(ScreenContext& ctx, const PickList& list, PickState& state) {
  // Stops at the last full page: with 60 entries and pages of 24, first goes 0, 24, 36. A list
  // shorter than a page gives a negative limit, raised to 0. The row stays as it was.
  state.first = std::max(std::min(state.first + pageLength(ctx), list.count - pageLength(ctx)), 0);
  drawPickPage(ctx, list, state);
}

void pageUp(ScreenContext& ctx, const PickList& list, PickState& state) {
  if (state.first == 0) return beep(ctx);
  state.first -= pageLength(ctx);
  // From first 12 a page of 24 would lead to -12, so the highlight goes to the very first entry
  // instead.
  if (state.first < 0) state.first = state.row = 0;
  drawPickPage(ctx, list, state);
}

// Home shows the first page, End the last full page with the last entry
// highlighted; either beeps when the highlight is there already.
void moveToEnd(ScreenContext& ctx, const PickList& list, PickState& state, bool last) {
  const int target = last ? list.count - 1 : 0;
  if (state.first + state.row == target) return beep(ctx);
  state.first = last ? std::max(list.count - pageLength(ctx), 0) : 0;
  state.row = target - state.first;
  drawPickPage(ctx, list, state);
}

PickCommand clickCommand(ScreenContext& ctx, const PickList& list, PickState& state, const ListInput& click) {
  // Tested before the prompt row, so the bottom right corner pages down. Rows 1 to 3 match the
  // buttons of drawPagingButtons().
  if (click.column == columns(ctx)) return click.row <= 3 ? PickCommand::pageUp : PickCommand::pageDown;
  if (click.row >= rows(ctx)) return PickCommand::clickOnPrompt;
  if (click.row < 1) return PickCommand::nothing;
  // A row below the end of the list stands for the last entry.
  state.row = std::min(click.row - 1, list.count - 1 - state.first);
  return PickCommand::choose;
}

}  // namespace

PickCommand pickCursorKeyCommand(const ListInput& key) {
  namespace scan = platform::keys::scan;
  // The kind is tested first because character codes and scan codes share one field and can have
  // equal values.
  if (key.kind == ListInput::Kind::extendedKey) {
    switch (key.code) {
      case scan::up: return PickCommand::up;
      case scan::down: return PickCommand::down;
      case scan::pageUp: return PickCommand::pageUp;
      case scan::pageDown: return PickCommand::pageDown;
      case scan::home: return PickCommand::first;
      case scan::end: return PickCommand::last;
      case scan::insert: return PickCommand::create;
      default: return PickCommand::nothing;
    }
  }
  if (key.code == platform::keys::enter) return PickCommand::choose;
  if (key.code == platform::keys::escape) return PickCommand::leave;
  return PickCommand::nothing;
}

// Aligns pages to multiples of the page length: entry 50 with 24 per page gives first 48, row 2.
// pageLength must be at least 1; an entry past the end of the list is not corrected.
PickState pickStateAt(int entry, int pageLength) {
  entry = std::max(entry, 0);
  return {entry - entry % pageLength, entry % pageLength};
}

void drawPagingButtons(ScreenContext& ctx, bool upUsable, bool downUsable) {
  for (int row = 1; row <= 3; ++row) writeButton(ctx, row, '^', upUsable);
  for (int row = 5; row <= 7; ++row) writeButton(ctx, row, 'v', downUsable);
}

void drawPickPage(ScreenContext& ctx, const PickList& list, const PickState& state) {
  clearScreen(ctx);
  cursorHidden(ctx);
  for (int row = 1; row <= pageLength(ctx) && state.first + row - 1 < list.count; ++row)
    writeEntry(ctx, list, state.first + row - 1, row, false);
  drawPagingButtons(ctx, state.first > 0, state.first + pageLength(ctx) < list.count);
  useColours(ctx, ColourEntry::A, ColourEntry::T);
  centredField(ctx, 1, rows(ctx), list.prompt, columns(ctx) - 1);
}

int runPickList(ScreenContext& ctx, const PickList& list, PickState state, const PickAction& act) {
  // Laid out anew around the highlighted entry, also under a box shown over
  // the list.
  const auto drawOnHighlighted = [&] {
    state = pickStateAt(state.first + state.row, pageLength(ctx));
    drawPickPage(ctx, list, state);
    writeEntry(ctx, list, state.first + state.row, state.row + 1, true);
  };
  // The callback captures state by reference, so a redraw starts from the current highlight.
  SizeWatch watch(ctx, drawOnHighlighted);
  state = pickStateAt(state.first + state.row, pageLength(ctx));
  drawPickPage(ctx, list, state);
  for (;;) {
    const int highlightRow = state.row + 1;
    writeEntry(ctx, list, state.first + state.row, highlightRow, true);
    showMouse(ctx);
    const bool waited = waitForKeyOrPress(ctx, true, &watch);
    hideMouse(ctx);
    if (!waited) {
      drawOnHighlighted();
      continue;
    }
    ListInput input = takeListInput(ctx);
    // Has to come before the command is worked out, since clickCommand() moves state.row and the
    // old row would stay highlighted.
    writeEntry(ctx, list, state.first + state.row, highlightRow, false);

    PickCommand command = input.kind == ListInput::Kind::click ? clickCommand(ctx, list, state, input)
                                                               : list.keyCommand(input);
    // Built after clickCommand(), so a click reports the entry under the pointer.
    PickEnd end{command, state.first + state.row};
    // In the cases below, continue goes back to waiting, while break leaves the switch and reaches
    // act().
    switch (command) {
      case PickCommand::nothing: beep(ctx); continue;
      case PickCommand::up: moveUp(ctx, list, state); continue;
      case PickCommand::down: moveDown(ctx, list, state); continue;
      case PickCommand::pageUp: pageUp(ctx, list, state); continue;
      case PickCommand::pageDown: pageDown(ctx, list, state); continue;
      case PickCommand::first: moveToEnd(ctx, list, state, false); continue;
      case PickCommand::last: moveToEnd(ctx, list, state, true); continue;
      case PickCommand::choose:
        // The count is compared first, so selectable() is not asked about an entry past the end.
        if (end.entry >= list.count || !list.selectable(end.entry)) {
          beep(ctx);
          continue;
        }
        break;
      default: break;
    }
    // An empty result keeps the list open; the loop then rewrites only the highlighted row, not
    // the whole page.
    if (std::optional<int> result = act(end)) return *result;
  }
}

}  // namespace reader
