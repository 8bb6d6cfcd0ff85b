/*
 * Lets the user edit one line of text in place on the console, and clears the rows where prompts
 * are shown. editField works on a copy: each turn redraws it, reads one key as a single code,
 * cased by applyMode, and then changes the copy or beeps. Only Enter hands the copy back to the
 * caller. Enter, Esc and Ctrl-C all restore the normal cursor shape before they leave.
 */
#include "install/field_editor.h"

#include <algorithm>

#include "install/dialogue.h"
#include "platform/ascii_case.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace install {
namespace {

constexpr int kRight = 4;       // Right arrow, Ctrl-D
constexpr int kDelete = 7;      // Del, Ctrl-G
constexpr int kBackspace = 8;   // Ctrl-H
constexpr int kEnter = 13;
constexpr int kLeft = 19;       // Left arrow, Ctrl-S
constexpr int kClear = 25;      // Ctrl-Y
constexpr int kEscape = 27;
constexpr int kClearToo = 127;
constexpr uint8_t kShade = 176;

constexpr int kPromptTop = 15;
constexpr int kPromptBottom = 24;

// The key as a field editor code: extended keys become the codes of their
// control keys, unknown ones 0.
int readFieldKey(platform::Console& console) {
  int code = console.readKey();
  if (code != 0) return code;
  // An extended key arrives as 0 and then its scan code. The second read is needed even for keys
  // not known here, or their scan code would be taken as the next key.
  switch (console.readKey()) {
    case platform::keys::scan::left: return kLeft;
    case platform::keys::scan::right: return kRight;
    case platform::keys::scan::del: return kDelete;
    default: return 0;
  }
}

// Capitalising looks at the end of the whole text, not at the character before the cursor: after
// "Rome," a typed i becomes I, wherever the cursor stands.
int applyMode(int code, FieldMode mode, const std::string& text) {
  bool upper = mode == FieldMode::upperCase ||
               (mode == FieldMode::capitalised && (text.empty() || text.back() == ' ' || text.back() == ','));
  return upper ? platform::upperAscii(code) : code;
}

}  // namespace

int editField(platform::Console& console, int column, int row, int width, std::string& text, FieldMode mode) {
  std::string work = text;
  size_t cursor = work.size();
  // A text longer than the field (a number shown with its sign) is drawn
  // whole; what it covered is shaded again once it is shorter.
  size_t drawn = std::max<size_t>(size_t(width), work.size());
  for (;;) {
    console.gotoXY(column, row);
    console.write(work);
    for (size_t i = work.size(); i < drawn; ++i) console.putChar(kShade);
    console.gotoXY(column + int(cursor), row);
    console.setCursorShape(platform::CursorShape::block);

    int code = applyMode(readFieldKey(console), mode, work);
    switch (code) {
      case kRight:
        if (cursor < work.size()) ++cursor;
        else console.putChar('\a');
        break;
      case kDelete:
      case kBackspace:
        // Del is turned into a Backspace by stepping over the character first. In "abc" with the
        // cursor at 1, it moves to 2, b is erased and the cursor is back at 1.
        if (code == kDelete && cursor < work.size()) ++cursor;
        if (cursor > 0) work.erase(--cursor, 1);
        else console.putChar('\a');
        break;
      case kEnter:
        text = work;
        console.setCursorShape(platform::CursorShape::normal);
        return 0;
      case kLeft:
        if (cursor > 0) --cursor;
        else console.putChar('\a');
        break;
      case kClear:
      case kClearToo:
        work.clear();
        cursor = 0;
        break;
      case kEscape:
        console.setCursorShape(platform::CursorShape::normal);
        return -1;
      case kStopKey:
        console.setCursorShape(platform::CursorShape::normal);
        throw StoppedByUser{};
      default:
        // A text that came in longer than the field takes no more characters until it is shorter
        // than width. Unknown extended keys, read as 0, are refused here too.
        if (int(work.size()) >= width || code < 32) {
          console.putChar('\a');
        } else {
          work.insert(cursor, 1, char(code));
          ++cursor;
        }
    }
  }
}

void clearPromptArea(platform::Console& console) {
  for (int row = kPromptTop; row <= kPromptBottom; ++row) {
    console.gotoXY(1, row);
    console.clearToEndOfLine();
  }
  console.gotoXY(1, kPromptTop);
}

}  // namespace install
