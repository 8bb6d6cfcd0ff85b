// The one-line text input of every form and prompt.
#pragma once

#include <string>

#include "reader/toolkit/screen_toolkit.h"

namespace reader {

enum class CaseMode {
  asTyped = 0,
  upper = 1,
  // Capitals at word starts: a letter becomes upper case when the text is empty
  // or ends in a blank, ",", ".", ";" or "_" (the end of the whole text,
  // wherever the cursor is).
  wordCapitals = 2,
};

inline constexpr int kMaxLineLength = 255;

// Edits `text` in a field of `maxLength` columns (1 to 255) at (column, row),
// the cursor starting after the text. Enter stores the edited text in `text`
// and returns 0; Esc leaves `text` as it was and returns -1. Either way the
// field is redrawn with the resulting text. With `aliasAllowed`, F9 (or Ctrl-A)
// replaces the text by its expansion from "alias.lst", and the last row shows
// a hint meanwhile. The text never grows longer than `maxLength`. Over a
// screen that can be drawn again (backdrop.h) a resize of the terminal draws
// it anew at once, with the boxes over it, and the line at its new place with
// the text and the cursor as they were.
int editLine(ScreenContext& ctx, int column, int row, int maxLength, std::string& text,
             CaseMode mode, bool aliasAllowed);

}  // namespace reader
