/*
 * Drives editField and clearPromptArea with scripted keys on a headless console, then checks the
 * result, the text, the number of beeps and what the screen shows. A script that ends in Enter or
 * Esc lets the editor return; one without them runs out and ends the call by an exception, which
 * leaves the field as it was last drawn.
 */
#include "install/field_editor.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/keys.h"

namespace install {
namespace {

namespace scan = platform::keys::scan;

// The backend has to stay declared first: members are built in order of declaration, and the
// console is given the backend.
struct Screen {
  platform::HeadlessBackend backend;
  platform::Console console{backend};
};

// A script of keys: plain bytes, and extended keys written as "\x00" + scan.
void script(platform::HeadlessBackend& backend, std::string_view keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    // A zero takes the next byte with it as the scan code. A zero at the very end has no partner
    // and is sent as a plain key.
    if (keys[i] == '\0' && i + 1 < keys.size())
      backend.extendedKey(uint8_t(keys[++i]));
    else
      backend.key(uint8_t(keys[i]));
  }
}

// Built from a count and a character, since a literal starting with a zero byte would make an
// empty string.
std::string ext(uint8_t scanCode) { return std::string(1, '\0') + char(scanCode); }

TEST(EditField, KeysEditTheTextAsTheModeSays) {
  const std::string left = ext(scan::left), right = ext(scan::right), del = ext(scan::del);
  // Keys are typed with the cursor at the end of the initial text. With "-25536" in a field of 5,
  // "1" is refused with a beep, two backspaces leave "-255", and "9" then fits, giving "-2559".
  // Where a letter that is also a hex digit follows a hex escape, the literal is split, as in
  // "\x13" "b", to keep the two apart.
  struct Case {
    const char* name;
    std::string initial;
    int width;
    FieldMode mode;
    std::string keys;
    int result;
    std::string text;
    int bells;
  } const cases[] = {
      {"typing appends at the end", "ab", 5, FieldMode::asTyped, "cd\r", 0, "abcd", 0},
      {"a full field refuses further keys", "abcd", 5, FieldMode::asTyped, "efg\r", 0, "abcde", 2},
      {"control codes are refused", "", 5, FieldMode::asTyped, std::string("\x01\x02", 2) + "\r", 0, "", 2},
      {"left and insert in the middle", "ac", 5, FieldMode::asTyped, left + "b\r", 0, "abc", 0},
      {"Ctrl-S and Ctrl-D move like the arrows", "ac", 5, FieldMode::asTyped, "\x13" "b\x04\x04" "d\r", 0, "abcd", 1},
      {"moving past either end beeps", "a", 5, FieldMode::asTyped, right + left + left + "\r", 0, "a", 2},
      {"backspace removes before the cursor", "abc", 5, FieldMode::asTyped, left + "\b\r", 0, "ac", 0},
      {"backspace at the start beeps", "ab", 5, FieldMode::asTyped, left + left + "\b\r", 0, "ab", 1},
      {"Del under the cursor", "abc", 5, FieldMode::asTyped, left + left + del + "\r", 0, "ac", 0},
      {"Del at the end removes the last character", "abc", 5, FieldMode::asTyped, del + "\r", 0, "ab", 0},
      {"Ctrl-G is Del", "abc", 5, FieldMode::asTyped, left + "\x07\r", 0, "ab", 0},
      {"Ctrl-Y empties the field", "abc", 5, FieldMode::asTyped, "\x19x\r", 0, "x", 0},
      {"127 empties the field too", "abc", 5, FieldMode::asTyped, "\x7f\r", 0, "", 0},
      {"Esc keeps the old text", "abc", 5, FieldMode::asTyped, "\x19xyz\x1b", -1, "abc", 0},
      {"unknown extended keys beep", "a", 5, FieldMode::asTyped, ext(scan::f1) + "\r", 0, "a", 1},
      {"upper case", "", 10, FieldMode::upperCase, "pkzip.\x85xe\r", 0, "PKZIP.\x85XE", 0},
      {"capitalised", "", 20, FieldMode::capitalised, "mario rossi,anna\r", 0, "Mario Rossi,Anna", 0},
      {"capitalised looks at the last character, not the cursor", "ab ", 10, FieldMode::capitalised,
       left + left + "x" + right + right + "y\r", 0, "aXb Y", 0},
      {"accented letters are typed", "", 5, FieldMode::asTyped, "\x8a\x97\r", 0, "\x8a\x97", 0},
      {"a text longer than the field only shrinks", "-25536", 5, FieldMode::asTyped, "1\b\b9\r", 0, "-2559", 1},
  };
  for (const Case& c : cases) {
    // A new screen for each case, so that beeps and unread keys do not carry over to the next one.
    Screen screen;
    script(screen.backend, c.keys);
    std::string text = c.initial;
    EXPECT_EQ(editField(screen.console, 3, 2, c.width, text, c.mode), c.result) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(screen.backend.bellCount(), c.bells) << c.name;
    // Catches an editor that returns before it has read the whole script.
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
  }
}

TEST(EditField, DrawsTheTextAndShadesTheRestOfTheField) {
  Screen screen;
  // No Enter follows, so the editor is still waiting when the keys run out, and the screen can be
  // checked in the middle of an edit.
  screen.backend.type("abc").extendedKey(scan::left);
  std::string text = "x";
  EXPECT_THROW(editField(screen.console, 10, 4, 6, text, FieldMode::asTyped), platform::HeadlessScriptEnded);
  // Reads one cell more on either side of the field, which spans columns 10 to 15, to show that
  // nothing is drawn outside it. The four letters leave two of the six cells shaded.
  EXPECT_EQ(platform::screenText(screen.console, 9, 4, 8), " xabc\xb0\xb0 ");
  EXPECT_EQ(screen.backend.shownCursor().x, 9 + 3);  // 0-based: on the "c"
  EXPECT_EQ(screen.backend.shownCursor().y, 3);
  EXPECT_EQ(screen.backend.shownCursor().shape, platform::CursorShape::block);
  // The typed letters went into the working copy and were not confirmed, so the caller's text is
  // unchanged.
  EXPECT_EQ(text, "x");

  // Shortened, the text leaves shade where it was, the overlong tail included.
  Screen longer;
  longer.backend.type("\b\b\b");
  text = "-25536";
  EXPECT_THROW(editField(longer.console, 1, 1, 5, text, FieldMode::asTyped), platform::HeadlessScriptEnded);
  // The text took six cells in a field of five. Three characters are left, so three cells are
  // shaded, and the seventh stays blank.
  EXPECT_EQ(platform::screenText(longer.console, 1, 1, 7), "-25\xb0\xb0\xb0 ");
}

TEST(ClearPromptArea, ClearsRowsFifteenToTwentyFourOnly) {
  Screen screen;
  // Rows 14 and 25 are filled as well, as neighbours that must keep their text.
  for (int row = 14; row <= 25; ++row) {
    screen.console.gotoXY(1, row);
    // Writes 79 of the 80 columns, so that the cursor does not run past the end of a row.
    screen.console.write(std::string(80, 'x').substr(0, 79));
  }
  clearPromptArea(screen.console);
  EXPECT_EQ(platform::screenRow(screen.console, 14).substr(0, 3), "xxx");
  for (int row = 15; row <= 24; ++row) EXPECT_EQ(platform::screenRow(screen.console, row), std::string(80, ' ')) << row;
  EXPECT_EQ(platform::screenRow(screen.console, 25).substr(0, 3), "xxx");
  EXPECT_EQ(screen.console.whereX(), 1);
  EXPECT_EQ(screen.console.whereY(), 15);
}

}  // namespace
}  // namespace install
