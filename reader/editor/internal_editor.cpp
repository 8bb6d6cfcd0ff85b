#include "reader/editor/internal_editor.h"

#include <algorithm>

#include "platform/charsets.h"
#include "reader/editor/editor_screen.h"
#include "reader/editor/editor_texts.h"
#include "reader/outside/dos_shell.h"
#include "reader/toolkit/help_pages.h"
#include "reader/toolkit/message_box.h"
#include "reader/toolkit/screen_size.h"

namespace reader {
namespace {

namespace keys = platform::keys;
namespace scan = platform::keys::scan;

// Enter is refused once the text uses the last line slot.
bool textFull(const EditorView& view) { return view.text.lineCount() >= kEditorLineSlots - 1; }

// A column equal to the length is allowed: the cursor then stands after the last character, where
// typing appends.
void cutColumnToLine(EditorView& view) { view.cursorColumn = std::min(view.cursorColumn, view.line().size()); }

// The cursor one line down, the text scrolled up when it leaves the text area.
void cursorDown(EditorView& view) {
  if (view.cursorRow < view.textRows() - 1) {
    ++view.cursorRow;
  } else {
    // On the bottom row the top line moves instead of the cursor, so the line number grows by one
    // either way.
    ++view.topLine;
    drawEditorRowsFrom(view, 0);
  }
}

void lineUp(EditorView& view) {
  if (view.lineNumber() == 0) return beep(view.ctx);
  if (view.cursorRow > 0) {
    --view.cursorRow;
  } else {
    --view.topLine;
    drawEditorRowsFrom(view, 0);
  }
  cutColumnToLine(view);
}

void lineDown(EditorView& view) {
  // lineCount() acts as the number of the last line the cursor may stand on, not as one past it,
  // so standing on it already refuses the move.
  if (view.lineNumber() >= view.text.lineCount()) return beep(view.ctx);
  cursorDown(view);
  cutColumnToLine(view);
}

void pageUp(EditorView& view) {
  if (view.topLine == 0) return beep(view.ctx);
  view.topLine = std::max(view.topLine - view.textRows(), 0);
  drawEditorRowsFrom(view, 0);
  cutColumnToLine(view);
}

void pageDown(EditorView& view) {
  if (view.lineNumber() + view.textRows() > view.text.lineCount()) return beep(view.ctx);
  view.topLine += view.textRows();
  drawEditorRowsFrom(view, 0);
  cutColumnToLine(view);
}

// A new line after the cursor's, holding `content`, with the cursor on it.
void openLineBelow(EditorView& view, std::string content) {
  auto& lines = view.text.lines;
  lines.insert(lines.begin() + view.lineNumber() + 1, std::move(content));
  const int topBefore = view.topLine;
  cursorDown(view);
  // If cursorDown scrolled, it has drawn every row with the new line already inserted. Otherwise
  // only the rows from the new line down have shifted.
  if (view.topLine == topBefore) drawEditorRowsFrom(view, view.cursorRow);
  view.cursorColumn = view.line().size();
}

void enter(EditorView& view) {
  if (textFull(view)) return beep(view.ctx);
  openLineBelow(view, std::string());
}

void deleteLine(EditorView& view) {
  // The last line is never erased, so a line is still under the cursor afterwards.
  if (view.lineNumber() >= view.text.lineCount()) return beep(view.ctx);
  view.text.lines.erase(view.text.lines.begin() + view.lineNumber());
  view.cursorColumn = 0;
  drawEditorRowsFrom(view, view.cursorRow);
}

void deleteUnderCursor(EditorView& view) {
  if (view.cursorColumn >= view.line().size()) return beep(view.ctx);
  view.line().erase(view.cursorColumn, 1);
  drawEditorRow(view, view.cursorRow, view.cursorColumn);
}

void backspace(EditorView& view) {
  if (view.cursorColumn == 0) return beep(view.ctx);
  // The column is at most the line's length, so one step left lands on a character and the call
  // below does not beep.
  --view.cursorColumn;
  deleteUnderCursor(view);
}

// A character typed at the cursor. A line of 77 characters takes it only at
// its end, by wrapping: what follows the break point goes to a new line below,
// the character after it.
void type(EditorView& view, char c) {
  std::string& line = view.line();
  if (line.size() == kTypedLineWidth) {
    if (view.cursorColumn != line.size() || textFull(view)) return beep(view.ctx);
    // With the last blank at column 65, the line keeps columns 0 to 65, and the 11 characters
    // after them go down with `c`, which leaves the cursor at column 12.
    const size_t breakPoint = wrapBreakPoint(line, line.size() - 1);
    std::string moved = line.substr(breakPoint + 1) + c;
    line.resize(breakPoint + 1);
    drawEditorRow(view, view.cursorRow, breakPoint + 1);
    // The insert may move the strings of the vector, so `line` must not be used after this call.
    openLineBelow(view, std::move(moved));
    return;
  }
  // A loaded line can be longer than 77 characters; it takes characters at any column until its
  // slot is full.
  if (line.size() >= kEditorSlotWidth) return beep(view.ctx);
  line.insert(view.cursorColumn, 1, c);
  drawEditorRow(view, view.cursorRow, view.cursorColumn);
  ++view.cursorColumn;
}

void shell(EditorView& view) {
  ScreenContext& ctx = view.ctx;
  platform::Console& console = ctx.console;
  view.saved.save();
  clearScreen(ctx);
  // The result can be dropped: on failure dosShell has already told the user and waited for a key.
  dosShell(view.session, ctx.config.language);
  // Another program had the terminal, so the size is set again before the saved screen goes back,
  // and the mouse is set up last.
  console.setScreenSize(console.screenWidth(), console.screenLength());
  view.saved.restore();
  resetMouse(ctx);
  // The mouse counts 8 units to a character cell: a screen of 80 by 25 gives a range up to 639 by
  // 199.
  setMouseRange(ctx, 1, 1, 8 * console.screenWidth() - 1, 8 * console.screenLength() - 1);
  parkMouse(ctx);
}

bool confirmAbort(EditorView& view) {
  ScreenContext& ctx = view.ctx;
  view.saved.save();
  // The last argument makes No the default answer. After a yes the saved screen is not put back,
  // and the caller gets a cleared one.
  if (askYesNo(ctx, editorTexts(ctx.italian()).confirmAbort, false)) {
    clearScreen(ctx);
    return true;
  }
  view.saved.restore();
  return false;
}

EditorStep applyExtendedKey(EditorView& view, uint8_t scanCode) {
  switch (scanCode) {
    case scan::f1: helpEditor(view.ctx); break;
    case scan::home: view.cursorColumn = 0; break;
    case scan::end: view.cursorColumn = view.line().size(); break;
    case scan::left:
      if (view.cursorColumn == 0) beep(view.ctx);
      else --view.cursorColumn;
      break;
    case scan::right:
      if (view.cursorColumn >= view.line().size()) beep(view.ctx);
      else ++view.cursorColumn;
      break;
    case scan::up: lineUp(view); break;
    case scan::down: lineDown(view); break;
    case scan::pageUp: pageUp(view); break;
    case scan::pageDown: pageDown(view); break;
    case scan::del: deleteUnderCursor(view); break;
    default: beep(view.ctx); break;
  }
  return EditorStep::editing;
}

}  // namespace

EditorStep applyEditorKey(EditorView& view, EditorKey key) {
  cursorHidden(view.ctx);
  EditorStep step = EditorStep::editing;
  switch (key.code) {
    case 0: step = applyExtendedKey(view, key.scan); break;
    case keys::backspace: backspace(view); break;
    case keys::enter: enter(view); break;
    case kEditorDeleteLineKey:
    case keys::ctrlBackspace: deleteLine(view); break;
    case kEditorShellKey: shell(view); break;
    case kEditorSaveKey: return EditorStep::save;
    case keys::escape:
      if (confirmAbort(view)) return EditorStep::abandon;
      break;
    case uint8_t(platform::kSoftLineBreak):
      // The letter of that byte would vanish from the stored body: it is
      // typed as the body will keep it.
      for (char c : platform::kBodyIGrave) type(view, c);
      break;
    default: type(view, char(key.code)); break;
  }
  drawEditorPage(view);
  return step;
}

namespace {

// After the terminal changed size: the line under the cursor stays where the
// user is, on a text row of the new screen, and the whole screen is drawn anew.
void followResize(EditorView& view) {
  const int lastRow = std::max(view.textRows() - 1, 0);
  if (view.cursorRow > lastRow) {
    view.topLine += view.cursorRow - lastRow;
    view.cursorRow = lastRow;
  }
  drawEditorScreen(view);
  placeEditorCursor(view);
}

}  // namespace

EditorStep runInternalEditor(EditorView& view) {
  ScreenContext& ctx = view.ctx;
  platform::Console& console = ctx.console;
  SizeWatch sizeWatch(ctx, [&view] { followResize(view); });
  drawEditorScreen(view);
  for (;;) {
    placeEditorCursor(view);
    showMouse(ctx);
    std::optional<EditorKey> key;
    platform::TimeOfDay shown = console.timeOfDay();
    showClock(ctx);
    while (!key) {
      if (sizeWatch.changed()) {
        followResize(view);
        showClock(ctx);
      } else if (console.keyWaiting()) {
        const uint8_t code = uint8_t(console.readKey());
        key = EditorKey{code, code == 0 ? uint8_t(console.readKey()) : uint8_t(0)};
      } else if (mouseButtonDown(ctx, platform::mouse_buttons::left | platform::mouse_buttons::right)) {
        // Where the pointer was when the button went down; the click acts once
        // the buttons are up again.
        const int column = ctx.mouse.cx / 8 + 1;
        const int row = ctx.mouse.dx / 8 + 1;
        waitButtonsUp(ctx, true);
        key = editorClickKey(column, row, console.screenLength());
      } else if (platform::TimeOfDay now = console.timeOfDay(); now != shown) {
        shown = now;
        showClock(ctx);
      }
    }
    hideMouse(ctx);
    const EditorStep step = applyEditorKey(view, *key);
    if (step != EditorStep::editing) return step;
  }
}

}  // namespace reader
