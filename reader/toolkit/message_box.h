// Framed notices, the yes/no dialog and the centred fields of the button rows.
#pragma once

#include <string_view>

#include "reader/toolkit/screen_toolkit.h"

namespace reader {

// A box of 77 columns from column 2, rows `row` to `row` + 2, in the dialog
// colours, with `text` on its middle line at column 40 - length / 2. `length`
// is the caller's and is not measured. On a screen wider than 80 columns the
// box and its text move right by half the extra columns, so it stays centred.
// The colours stay and the cursor stays right after the text, so a caller can
// open an input line there. The box is recorded as drawn over the screen
// (backdrop.h), so that a modal waiting in it draws it again after a resize.
void messageBox(ScreenContext& ctx, std::string_view text, int length, int row);
// A box of the same frame with `middleLines` blank lines between its borders,
// from row `top`, in the current colours: a form drawn over the screen.
void drawDialogBox(ScreenContext& ctx, int top, int middleLines);

// The same at row 12.
void messageBoxCentre(ScreenContext& ctx, std::string_view text, int length);
// A notice: the box at row 12, a wait for any key or click, and the screen's
// colours again.
void noticeAndWait(ScreenContext& ctx, std::string_view text, int length);

// `text` centred in a field of `width` columns at (column, row) in the current
// colours: right-aligned in the first (length + width) / 2 columns, blanks in
// the rest. A text longer than the field is not cut.
void centredField(ScreenContext& ctx, int column, int row, std::string_view text, int width);

// The yes/no dialog: true for yes. Enter and any key without a meaning take
// the default; a click in the left half of the screen means yes. Like the
// boxes, the dialog stays centred on a wider screen, and a resize while it
// waits draws the screen below anew and the dialog over it (backdrop.h).
bool askYesNo(ScreenContext& ctx, std::string_view question, bool defaultYes);

}  // namespace reader
