/*
 * Plays scripts of keys into a headless screen and checks what editLine returns, stores, draws and
 * beeps at. A script has to be queued before the call, since editLine takes its keys from the
 * backend while it runs. A script that ends in Enter or Esc lets the call return; one that runs
 * out earlier makes the backend throw, which leaves the field as it looked while waiting for the
 * next key. The tests of a field half way through an edit rely on that.
 */
#include "reader/toolkit/edit_line.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/testing/scratch_dir.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader {
namespace {

using namespace platform::keys;
using testing::extended;
using testing::keys;
using testing::Script;
using testing::ToolkitScreen;

const Script kEnter = keys("\r");
const Script kEsc = keys("\x1b");
const Script kLeft = extended(scan::left);
const Script kRight = extended(scan::right);
const Script kDel = extended(scan::del);
const Script kF9 = extended(scan::f9);

// One run of editLine: what it is given, the keys played, and what must come out. After Esc the
// expected text is the initial one, and the beeps count the refused keys.
struct EditCase {
  const char* name;
  std::string initial;
  int maxLength;
  CaseMode mode;
  bool alias;
  Script script;
  int result;
  std::string text;
  int beeps;
};

TEST(EditLine, KeysAndTheirResults) {
  platform::testing::ScratchDir scratch;
  // The last line has nothing after its comma, so F9 on "bob" finds no expansion and beeps.
  platform::testing::writeHostFile("ALIAS.LST", "jd, John Doe\nlong,Bartholomew Longname\nbob,\n");
  const CaseMode typed = CaseMode::asTyped;
  const CaseMode upper = CaseMode::upper;
  const CaseMode words = CaseMode::wordCapitals;
  // Some scripts are split, as in "\x04" "b\r", because a hex escape would otherwise take the "b"
  // as one more digit. That script starts on "ac" with the cursor at 2, goes to 1, 0 and back to
  // 1, and inserts there: "abc".
  const EditCase cases[] = {
      {"cursor starts after the text", "abc", 10, typed, false, keys("X") + kEnter, 0, "abcX", 0},
      {"esc after edits", "Hello", 10, typed, false, keys("\b\bxy") + kEsc, -1, "Hello", 0},
      {"del at the end deletes the last", "abc", 10, typed, false, kDel + kEnter, 0, "ab", 0},
      {"del inside deletes under the cursor", "abc", 10, typed, false, kLeft + kLeft + kDel + kEnter,
       0, "ac", 0},
      {"ctrl-g is del", "abc", 10, typed, false, keys("\x13\x07\r"), 0, "ab", 0},
      {"insert inside", "ac", 10, typed, false, kLeft + keys("b\r"), 0, "abc", 0},
      {"ctrl-s and ctrl-d move", "ac", 10, typed, false, keys("\x13\x13\x04" "b\r"), 0, "abc", 0},
      {"left at the start beeps", "", 10, typed, false, kLeft + keys("a\r"), 0, "a", 1},
      {"right at the end beeps", "a", 10, typed, false, kRight + kEnter, 0, "a", 1},
      {"backspace at the start beeps", "ab", 10, typed, false, kLeft + kLeft + keys("\b\r"), 0, "ab", 1},
      {"ctrl-y empties", "abc", 10, typed, false, keys("\x19" "d\r"), 0, "d", 0},
      {"ctrl-backspace empties", "abc", 10, typed, false, keys("\x7f" "d\r"), 0, "d", 0},
      {"field full beeps", "abc", 3, typed, false, keys("d\r"), 0, "abc", 1},
      {"other extended keys beep", "a", 5, typed, false, extended(scan::f1) + kEnter, 0, "a", 1},
      {"control codes beep", "a", 5, typed, false, keys("\x02\x0e\r"), 0, "a", 2},
      {"codes 128 to 255 are text", "", 5, typed, false, keys("\x80\x85\x8a\xff\r"), 0,
       "\x80\x85\x8a\xff", 0},
      {"mode 1 upper case", "", 10, upper, false, keys("ab c\x85\r"), 0, "AB C\x85", 0},
      {"mode 2 word starts", "", 30, words, false, keys("jo smith,jr.x;y_z\r"), 0,
       "Jo Smith,Jr.X;Y_Z", 0},
      {"mode 2 looks at the end of the text", "ab ", 10, words, false, kLeft + kLeft + keys("x\r"),
       0, "aXb ", 0},
      {"mode 2 not after a letter at the end", "ab", 10, words, false, kLeft + keys("c\r"), 0, "acb", 0},
      {"alias in any case", "", 20, typed, true, keys("JD") + kF9 + kEnter, 0, "John Doe", 0},
      {"ctrl-a expands too", "jd", 20, typed, true, keys("\x01\r"), 0, "John Doe", 0},
      {"alias cut to the field", "long", 6, typed, true, kF9 + keys("x\r"), 0, "Bartho", 1},
      {"alias prefix misses", "j", 20, typed, true, kF9 + kEnter, 0, "j", 1},
      {"alias whose comma ends the line", "bob", 20, typed, true, kF9 + kEnter, 0, "bob", 1},
      {"plain form refuses alias", "jd", 20, typed, false, kF9 + kEnter, 0, "jd", 1},
      {"initial text longer than the field", "abcdef", 4, typed, false, kEnter, 0, "abcd", 0},
  };
  for (const EditCase& c : cases) {
    // A new screen for each case starts the bell count at 0 and keeps keys left over by one case
    // out of the next.
    ToolkitScreen screen;
    testing::play(screen.backend, c.script);
    std::string text = c.initial;
    EXPECT_EQ(editLine(screen.ctx, 5, 7, c.maxLength, text, c.mode, c.alias), c.result) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(screen.backend.bellCount(), c.beeps) << c.name;
    // Fails when editLine returned before it had read the whole script, which the text alone might
    // not show.
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    // The field shows the result, blanks after it.
    const std::string shown = (c.result == 0 ? c.text : c.initial).substr(0, size_t(c.maxLength));
    EXPECT_EQ(screen.text(5, 7, c.maxLength), shown + std::string(c.maxLength - shown.size(), ' '))
        << c.name;
  }
}

// The scratch directory holds no alias file here. A file that cannot be opened is treated like an
// alias not found: one beep, the text kept, and editing goes on.
TEST(EditLine, MissingAliasFileBeeps) {
  platform::testing::ScratchDir scratch;
  ToolkitScreen screen;
  testing::play(screen.backend, kF9 + kEnter);
  std::string text = "jd";
  EXPECT_EQ(editLine(screen.ctx, 1, 1, 10, text, CaseMode::asTyped, true), 0);
  EXPECT_EQ(text, "jd");
  EXPECT_EQ(screen.backend.bellCount(), 1);
}

TEST(EditLine, DrawsTheFieldWithShadesAndTheBlockCursor) {
  ToolkitScreen screen;
  // Without Enter or Esc the call handles Left, draws again and throws at the next wait.
  testing::play(screen.backend, kLeft);
  std::string text = "abc";
  EXPECT_THROW(editLine(screen.ctx, 10, 4, 6, text, CaseMode::asTyped, false),
               platform::HeadlessScriptEnded);
  // Three shades fill the field of 6 after "abc"; the seventh column shows that they stop at its
  // end.
  EXPECT_EQ(screen.text(10, 4, 7), "abc\xB0\xB0\xB0 ");
  // The backend counts the cursor from 0 and the console from 1, hence the + 1. The field starts
  // at column 10 and the cursor is 2 characters in: 12.
  const platform::CursorState cursor = screen.backend.shownCursor();
  EXPECT_EQ(cursor.x + 1, 12);  // before the "c"
  EXPECT_EQ(cursor.y + 1, 4);
  EXPECT_EQ(cursor.shape, platform::CursorShape::block);
}

TEST(EditLine, AliasHintOnTheLastRowWhileEditing) {
  platform::testing::ScratchDir scratch;
  for (bool italian : {false, true}) {
    ToolkitScreen screen;
    screen.config.language = italian ? 1 : 0;
    std::string text;
    // With no key queued the call throws at its first wait, before the code that blanks the hint,
    // so the hint is still there to compare. Column 80 is read too, as the hint covers only 79.
    EXPECT_THROW(editLine(screen.ctx, 1, 3, 10, text, CaseMode::asTyped, true),
                 platform::HeadlessScriptEnded);
    const std::string hint = italian ? "F9 per espansione dell'alias" : "F9 for alias expansion";
    EXPECT_EQ(screen.text(1, 25, 80), hint + std::string(79 - hint.size(), ' ') + " ");

    // The same screen is used again, so the second call has a hint to remove when Esc ends it.
    testing::play(screen.backend, kEsc);
    // Moves the cursor away from row 3, so that finding it there afterwards is due to the second
    // call.
    screen.console.gotoXY(1, 1);
    editLine(screen.ctx, 1, 3, 10, text, CaseMode::asTyped, true);
    EXPECT_EQ(screen.text(1, 25, 79), std::string(79, ' '));
    EXPECT_EQ(screen.console.whereY(), 3);  // the cursor stays where the input left it
  }
}

TEST(EditLine, ClockFollowsTheSecondsAndKeepsTheCursor) {
  ToolkitScreen screen;
  // The two ticks add up to the 3 seconds in the expected clock. The second one comes after "ab"
  // was drawn, so the clock is drawn again with no redraw of the field to put the cursor right.
  screen.backend.tick(1).type("ab").tick(2).type("\r");
  std::string text;
  editLine(screen.ctx, 5, 7, 10, text, CaseMode::asTyped, false);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(screen.text(70, 1, 8), "12:00:03");
  EXPECT_EQ(screen.attributeAt(70, 1), platform::makeAttribute(0, 7));  // I on J
  // Column 5 plus the two typed characters.
  EXPECT_EQ(screen.console.whereX(), 7);
  EXPECT_EQ(screen.console.whereY(), 7);
}

}  // namespace
}  // namespace reader
