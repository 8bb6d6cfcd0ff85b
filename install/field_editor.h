// The questionnaire's field editor and its prompt area.
#pragma once

#include <string>

namespace platform {
class Console;
}

namespace install {

enum class FieldMode { asTyped = 0, upperCase = 1, capitalised = 2 };

// Edits `text` in a field of `width` characters whose first character is at
// (column, row), 1-based. Enter keeps the edit and returns 0; Esc returns -1
// and leaves `text` as it was. The rest of the field shows as light shade
// blocks; the cursor is a solid block. Left, Right, Del, Backspace (and their
// control keys), Ctrl-Y and code 127 edit; refused keys beep. In upperCase mode
// every key is upper-cased, in capitalised mode a key is when the text is empty
// or ends in a blank or a comma. Ctrl-C throws StoppedByUser (dialogue.h),
// `text` unchanged.
int editField(platform::Console& console, int column, int row, int width, std::string& text, FieldMode mode);

// Clears rows 15 to 24 and puts the cursor at column 1 of row 15, where every
// explanation is shown.
void clearPromptArea(platform::Console& console);

}  // namespace install
