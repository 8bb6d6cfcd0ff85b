// The internal editor's screen: one text line per row from `topLine` on, and
// the status row with the page, the title and the ABORT, SAVE and help buttons.
// Every byte of the text is drawn as its glyph, so no byte of a quoted message
// can act on the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "reader/editor/editor_view.h"

namespace reader {

// "EDIT message for NAME", cut to the title's field.
std::string editorTitle(std::string_view name);

// The whole screen: the text area and the status row.
void drawEditorScreen(EditorView& view);
// Text row `row` (0 is the first) from `fromColumn` on, cleared to the end.
void drawEditorRow(EditorView& view, int row, size_t fromColumn);
// The text rows from `row` down to the status row.
void drawEditorRowsFrom(EditorView& view, int row);
// The page field of the status row.
void drawEditorPage(EditorView& view);
// The block cursor at the cursor's cell.
void placeEditorCursor(EditorView& view);

// The key a click on the status row stands for (text column 71 on: help,
// 64 to 70: save, 57 to 63: abort, counted from 0); nothing elsewhere.
std::optional<EditorKey> editorClickKey(int column, int row, int screenRows);

}  // namespace reader
