/*
 * Paints an EditorView on the console and maps clicks on the last screen row back to keys. The
 * full draw is composed of the row and page draws, which also work alone for a smaller change. The
 * view counts rows and columns from 0 and the console from 1, hence the + 1 in the console calls.
 * Colours are set just before writing, so no draw relies on those another one left.
 */
#include "reader/editor/editor_screen.h"

#include <algorithm>

#include "platform/format.h"
#include "reader/editor/editor_texts.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

constexpr int kPageColumn = 1;
constexpr int kPageWidth = 8;
constexpr int kTitleColumn = 10;
constexpr int kTitleWidth = 47;
constexpr int kAbortColumn = 58;
constexpr int kSaveColumn = 65;
constexpr int kHelpColumn = 72;

}  // namespace

std::string editorTitle(std::string_view name) {
  std::string title = platform::format(kEditorTitle.data(), std::string(name).c_str());
  // The fixed words take 17 characters, so a name keeps at most its first 30.
  if (title.size() > size_t(kTitleWidth)) title.resize(size_t(kTitleWidth));
  return title;
}

void drawEditorRow(EditorView& view, int row, size_t fromColumn) {
  ScreenContext& ctx = view.ctx;
  const int width = ctx.console.screenWidth();
  const int n = view.topLine + row;
  std::string_view line = n <= view.text.lineCount() ? std::string_view(view.text.lines[size_t(n)]) : "";
  // A start beyond the line's end moves back to that end: for a 5-character line and fromColumn 9,
  // blanks are written from screen column 6 on. Rows below the last line count as empty and are
  // blanked the same way.
  if (fromColumn > line.size()) fromColumn = line.size();
  if (fromColumn >= size_t(width)) return;
  line = line.substr(fromColumn, size_t(width) - fromColumn);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  const int column = int(fromColumn) + 1;
  writeGlyphs(ctx, column, row + 1, line);
  writeBlanks(ctx, column + int(line.size()), row + 1, width - int(fromColumn + line.size()));
}

void drawEditorRowsFrom(EditorView& view, int row) {
  for (int r = row; r < view.textRows(); ++r) drawEditorRow(view, r, 0);
}

void drawEditorPage(EditorView& view) {
  ScreenContext& ctx = view.ctx;
  useColours(ctx, ColourEntry::D, ColourEntry::P);
  const int page = view.lineNumber() / view.textRows() + 1;
  centredField(ctx, kPageColumn, ctx.console.screenLength(), platform::format(kEditorPage.data(), page), kPageWidth);
}

void drawEditorStatus(EditorView& view) {
  ScreenContext& ctx = view.ctx;
  const int row = ctx.console.screenLength();
  const EditorTexts& texts = editorTexts(ctx.italian());
  drawEditorPage(view);
  useColours(ctx, ColourEntry::D, ColourEntry::P);
  centredField(ctx, kTitleColumn, row, view.title, kTitleWidth);
  useColours(ctx, ColourEntry::O, ColourEntry::N);
  writeGlyphs(ctx, kAbortColumn, row, texts.abortButton);
  writeGlyphs(ctx, kSaveColumn, row, texts.saveButton);
  writeGlyphs(ctx, kHelpColumn, row, texts.helpButton);
}

void drawEditorScreen(EditorView& view) {
  cursorHidden(view.ctx);
  drawEditorRowsFrom(view, 0);
  drawEditorStatus(view);
}

void placeEditorCursor(EditorView& view) {
  platform::Console& console = view.ctx.console;
  // Behind the last character of an 80-character line the cursor would be at column 81; on an
  // 80-column screen it stays in the last cell.
  const int column = std::min(int(view.cursorColumn) + 1, console.screenWidth());
  useColours(view.ctx, ColourEntry::D, ColourEntry::A);
  console.gotoXY(column, view.cursorRow + 1);
  cursorBlock(view.ctx);
}

std::optional<EditorKey> editorClickKey(int column, int row, int screenRows) {
  if (row != screenRows) return std::nullopt;
  const int textColumn = column - 1;
  // Testing from right to left needs only each button's left edge, so the gap after a button
  // belongs to it: screen column 64 still aborts.
  if (textColumn >= kHelpColumn - 1) return EditorKey{0, platform::keys::scan::f1};
  if (textColumn >= kSaveColumn - 1) return EditorKey{kEditorSaveKey, 0};
  if (textColumn >= kAbortColumn - 1) return EditorKey{platform::keys::escape, 0};
  return std::nullopt;
}

}  // namespace reader
