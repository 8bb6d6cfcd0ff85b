/*
 * Runs the internal editor on scripted keys and clicks and checks the text file, the screen cells,
 * the cursor and the bells. The result of edit() says how a run ended: kSaved after Ctrl-Z or
 * SAVE, kAbandoned after a confirmed Esc or ABORT, kStillWaiting when the input runs out first.
 * That last state leaves the view on the screen to be read. Bells add up over the runs of a test,
 * so they are compared as differences.
 */
#include "reader/editor/internal_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/editor/editor_test_fixture.h"

namespace reader {
namespace {

using testing::EditorTest;
using testing::escapeKey;
using testing::extended;
using testing::kAbandoned;
using testing::keys;
using testing::kSaved;
using testing::kStillWaiting;
using testing::saveKey;
using testing::Script;
namespace scan = platform::keys::scan;

// The number is the line's number in the editor, from 0, so a row's text tells where the view
// starts.
std::string numberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r";
  return text;
}

Script times(int count, const Script& script) {
  Script all;
  for (int i = 0; i < count; ++i) all = all + script;
  return all;
}

// 77 characters whose last blank is at column 65.
const std::string kLine77 = std::string(65, 'a') + " " + std::string(11, 'b');
// Loads as one full slot of 80 characters, its soft end included.
const std::string kLine80 = std::string(79, 'c') + " next";

// A case loads `file`, plays its keys, saves and compares. The X typed after a move shows where
// the cursor stood: `Xabc` means column 0, `aXbc` column 1. Saving ends the last line with \r even
// where the file had none.
TEST_F(EditorTest, EveryKeyOfTheEditor) {
  // These 167 characters are more than two lines of 77 can hold, so typing wraps at least twice,
  // yet the saved text has a single \r: a wrap is no paragraph end.
  const std::string typedParagraph =
      "The new nodelist is out and the echomail flows again after the storm of last week; "
      "please check your routes before the next poll, and write to me if anything is amiss.";
  // The most lines a file may bring: the rest of the slots are for typing.
  std::string fullText;
  // Of the 25 Enters played on this text, 24 are taken and the last beeps. The cursor follows the
  // new lines down, so the 24 empty ones stand between the first x and the other 674.
  for (int i = 0; i < 675; ++i) fullText += "x\r";
  std::string pagedText = numberedLines(60);
  pagedText.replace(pagedText.find("line 24"), 7, "Xline 24");
  pagedText.replace(0, 6, "lYine 0");
  struct Case {
    const char* name;
    std::string file;
    Script script;
    std::string saved;
    int bells = 0;
  } cases[] = {
      {"End, then typing appends", "abc", extended(scan::end) + keys("X"), "abcX\r"},
      {"Home goes to column 0", "abc", extended(scan::end) + extended(scan::home) + keys("X"), "Xabc\r"},
      {"Left at column 0 beeps", "abc", extended(scan::left) + keys("X"), "Xabc\r", 1},
      {"Right moves one column", "abc", extended(scan::right) + keys("X"), "aXbc\r"},
      {"Right at the end of the line beeps", "ab", extended(scan::end) + extended(scan::right) + keys("X"),
       "abX\r", 1},
      {"Up on the first line beeps", "ab", extended(scan::up) + keys("X"), "Xab\r", 1},
      {"Up cuts the column to the line above", "ab\rlonger\r",
       extended(scan::down) + extended(scan::end) + extended(scan::up) + keys("X"), "abX\rlonger\r"},
      {"Down on the last line beeps", "a\r", extended(scan::down) + extended(scan::down) + keys("X"), "a\rX\r", 1},
      {"Down cuts the column to the line below", "longer\rab", extended(scan::end) + extended(scan::down) + keys("X"),
       "longer\rabX\r"},
      {"PgUp at the top beeps", "a", extended(scan::pageUp) + keys("X"), "Xa\r", 1},
      {"PgDn past the end beeps", "a\rb", extended(scan::pageDown) + keys("X"), "Xa\rb\r", 1},
      {"PgDn goes a screen down, PgUp back, the column cut", numberedLines(60),
       extended(scan::pageDown) + keys("X") + extended(scan::pageUp) + keys("Y"),
       pagedText},
      {"Del deletes the character under the cursor", "abc", extended(scan::del), "bc\r"},
      {"Del at the end of a line beeps and joins nothing", "ab\rcd", extended(scan::end) + extended(scan::del),
       "ab\rcd\r", 1},
      {"Backspace deletes the character before the cursor", "abc", extended(scan::end) + keys("\b"), "ab\r"},
      {"Backspace at column 0 beeps", "ab", keys("\b"), "ab\r", 1},
      {"Enter opens an empty line below and splits nothing", "abcdef", times(3, extended(scan::right)) + keys("\rX"),
       "abcdef\rX\r"},
      {"Enter is refused once every line slot is used", fullText, times(25, keys("\r")),
       "x\r" + std::string(24, '\r') + fullText.substr(2), 1},
      {"Ctrl-Y deletes the line", "a\rb\rc", keys("\x19X"), "Xb\rc\r"},
      {"code 127 deletes the line", "a\rb", keys("\x7f"), "b\r"},
      {"Ctrl-Y on the last line beeps", "a", keys("\x19"), "a\r", 1},
      {"an extended key without a meaning beeps", "a", extended(scan::f2), "a\r", 1},
      {"the cursor starts below the control lines", "\x01MSGID: 1\r\x01REPLY: 2\rHi", keys("X"),
       "\x01MSGID: 1\r\x01REPLY: 2\rXHi\r"},
      {"a text of control lines only gets a line to write on", "\x01MSGID: 1", keys("X"), "\x01MSGID: 1\rX\r"},
      {"any other code is typed as it is", "", keys("\x01X\t"), "\x01X\t\r"},
      {"i with a grave accent is typed as a body keeps it", "cos", extended(scan::end) + keys("\x8D"), "cosi'\r"},
      {"typing at the end of a 77-character line wraps after its last blank", kLine77,
       extended(scan::end) + keys("X"), kLine77 + "X\r"},
      {"typing inside a 77-character line beeps", kLine77, keys("X"), kLine77 + "\r", 1},
      {"a full line slot refuses a character", kLine80, keys("X"), kLine80 + "\r", 1},
      {"typed text wraps at 77 and is saved as one paragraph", "", keys(typedParagraph), typedParagraph + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int bellsBefore = bells();
    EXPECT_EQ(edit(c.file, c.script + saveKey()), kSaved);
    EXPECT_EQ(msgTmp(), c.saved);
    // A case that gives no number expects no bell, so a key refused by mistake shows even if the
    // text is right.
    EXPECT_EQ(bells() - bellsBefore, c.bells);
    EXPECT_TRUE(backend.scriptEnded());
  }
}

TEST_F(EditorTest, TheScreenShowsTheTextAsGlyphsAndTheStatusRow) {
  // After two control lines comes text full of terminal codes: clear screen, window title, and a
  // colour set through 0x9B. The literal is split after \x9b because a hex escape takes in all hex
  // digits that follow, and 31 would join it.
  const std::string reply = "\x01REPLY: 2:332/500 1234\r\x01MSGID: 2:332/100.7 5678\rHi Luca,\r"
                            " LB> \x1b[2J\x1b]0;owned\x07\x9b" "31m\rbye\r";
  ASSERT_EQ(edit(reply, {}), kStillWaiting);
  EXPECT_EQ(row(1), "\x01REPLY: 2:332/500 1234");
  EXPECT_EQ(row(3), "Hi Luca,");
  EXPECT_EQ(row(4), " LB> \x1b[2J\x1b]0;owned\x07\x9b" "31m");
  EXPECT_EQ(row(6), "");
  // Every cell holds a glyph: no byte of the text can reach the terminal as a control.
  for (int r = 1; r <= 25; ++r)
    for (int column = 1; column <= 80; ++column) {
      const char32_t ch = console.cellAt(column, r).ch;
      // Rules out 0x00-0x1F and 0x7F-0x9F; the latter range includes 0x9B, which a terminal may
      // obey like ESC [.
      EXPECT_TRUE(ch >= 0x20 && (ch < 0x7F || ch > 0x9F)) << "row " << r << " column " << column;
    }
  EXPECT_EQ(console.cellAt(6, 4).ch, U'\u2190');  // ESC shows as its arrow
  EXPECT_EQ(platform::screenRow(console, 25),
            "  pg#1            EDIT message for Luca Bianchi          ABORT   SAVE  F1: help ");
  // Columns 3 and 20 lie in the page field and the title, 58 and 75 in the ABORT and help buttons,
  // which use another pair of colours.
  const uint8_t onP = platform::makeAttribute(config.colour(ColourEntry::D), config.colour(ColourEntry::P));
  const uint8_t onN = platform::makeAttribute(config.colour(ColourEntry::O), config.colour(ColourEntry::N));
  EXPECT_EQ(console.cellAt(3, 25).attribute, onP);
  EXPECT_EQ(console.cellAt(20, 25).attribute, onP);
  EXPECT_EQ(console.cellAt(58, 25).attribute, onN);
  EXPECT_EQ(console.cellAt(75, 25).attribute, onN);
  // The cursor waits as a block below the control lines, where the user writes.
  EXPECT_EQ(backend.shownCursor(), (platform::CursorState{0, 2, platform::CursorShape::block}));
  EXPECT_EQ(edit(reply, keys("Ciao! ") + saveKey()), kSaved);
  EXPECT_EQ(msgTmp(), "\x01REPLY: 2:332/500 1234\r\x01MSGID: 2:332/100.7 5678\rCiao! Hi Luca,\r"
                      " LB> \x1b[2J\x1b]0;owned\x07\x9b" "31m\rbye\r");
}

// The title field spans columns 10 to 56, 47 in all. `EDIT message for ` takes 17, so 30 of the
// name's 37 characters remain, and the buttons start at 58, 65 and 72 as in English.
TEST_F(EditorTest, ItalianStatusRowAndALongNameCutToItsField) {
  config.language = 1;
  ASSERT_EQ(edit("testo", {}, "Un nome lunghissimo di trentacinque c"), kStillWaiting);
  EXPECT_EQ(platform::screenRow(console, 25),
            "  pg#1   EDIT message for Un nome lunghissimo di trentac ANNULL SALVA  F1:aiuto ");
}

TEST_F(EditorTest, TypingWrapsOnTheScreenAndScrollingFollowsTheCursor) {
  ASSERT_EQ(edit(kLine77, extended(scan::end) + keys("X")), kStillWaiting);
  // The break is at the blank in column 65. The 11 b's move down with the X after them, which
  // leaves the cursor at column 12 of the second row, counted from 0.
  EXPECT_EQ(row(1), std::string(65, 'a'));
  EXPECT_EQ(row(2), std::string(11, 'b') + "X");
  EXPECT_EQ(backend.shownCursor(), (platform::CursorState{12, 1, platform::CursorShape::block}));

  // Down from the last text row scrolls one line; PgDn turns the page.
  ASSERT_EQ(edit(numberedLines(60), times(24, extended(scan::down))), kStillWaiting);
  EXPECT_EQ(row(1), "line 1");
  EXPECT_EQ(row(24), "line 24");
  EXPECT_EQ(platform::screenText(console, 1, 25, 8), "  pg#2  ");
  ASSERT_EQ(edit(numberedLines(60), extended(scan::pageDown) + times(23, extended(scan::down)) + extended(scan::up)),
            kStillWaiting);
  EXPECT_EQ(row(1), "line 24");
  EXPECT_EQ(backend.shownCursor().y, 22);
}

TEST_F(EditorTest, ClicksOnTheStatusRow) {
  // The question and the help are gone once edit() returns, so they are looked for in
  // backend.shown, emptied before each case.
  watchScreens();
  struct Case {
    const char* name;
    int column;
    Script after;  // keys for what the click opened
    int result;
    std::string shown;
  } cases[] = {
      {"ABORT asks, and yes abandons", 60, keys("Y"), kAbandoned, "Confirm message abortion?"},
      {"SAVE saves", 66, {}, kSaved, ""},
      {"the help button shows the editor's help", 73, keys(" ") + saveKey(), kSaved, "[Ctrl-Y]: delete line"},
      {"the title does nothing", 30, {}, kStillWaiting, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.shown.clear();
    // Columns count from 1: ABORT covers 58 to 63, SAVE 65 to 70, help 72 to 79, and 30 is in the
    // title.
    backend.click(c.column, 25);
    const int bellsBefore = bells();
    EXPECT_EQ(edit("text", c.after), c.result);
    EXPECT_EQ(msgTmp(), c.result == kSaved ? "text\r" : "text");
    EXPECT_NE(backend.shown.find(c.shown), std::string::npos);
    EXPECT_EQ(bells(), bellsBefore);
  }
  // A click in the text does nothing either.
  backend.click(3, 1);
  EXPECT_EQ(edit("text", {}), kStillWaiting);
  EXPECT_EQ(msgTmp(), "text");
}

// Help, the shell and a declined abort put back the very screen they covered.
TEST_F(EditorTest, HelpShellAndADeclinedAbortLeaveTheScreenAsItWas) {
  const std::string text = numberedLines(40);
  const Script moved = extended(scan::pageDown) + extended(scan::down) + extended(scan::end);
  ASSERT_EQ(edit(text, moved), kStillWaiting);
  const std::vector<platform::Cell> before = testing::allCells(console);
  const platform::CursorState cursor = backend.shownCursor();
  ::setenv("COMSPEC", "true", 1);
  struct Case {
    const char* name;
    Script keys;
  } cases[] = {
      {"F1 and a key", extended(scan::f1) + keys(" ")},
      {"Esc and No", escapeKey() + keys("n")},
      {"Esc and Enter, the default", escapeKey() + keys("\r")},
      {"Ctrl-J", keys("\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(edit(text, moved + c.keys), kStillWaiting);
    EXPECT_EQ(testing::allCells(console), before);
    EXPECT_EQ(backend.shownCursor(), cursor);
  }
  EXPECT_EQ(backend.suspendCount(), 1);  // the shell ran with the terminal given back
  EXPECT_EQ(msgTmp(), text);
}

TEST_F(EditorTest, AbandoningLeavesTheFileAsItWas) {
  EXPECT_EQ(edit("first\nsecond\n", keys("typed") + escapeKey() + keys("y")), kAbandoned);
  EXPECT_EQ(msgTmp(), "first\nsecond\n");
  EXPECT_EQ(row(1), "");  // the screen is cleared for the caller
}

TEST_F(EditorTest, AResizeDrawsTheEditorAnewKeepingTheCursorLineOnScreen) {
  config.setFollowTerminal();
  backend.resize(100, 40);
  platform::testing::writeHostFile("MsgTmp", numberedLines(60));
  // 40 rows leave 39 for text, so 30 Downs reach row 30 without scrolling. With 25 rows the last
  // text row is 23, and the top moves down by 30 - 23 = 7 lines.
  for (int i = 0; i < 30; ++i) backend.extendedKey(scan::down);
  backend.resize(80, 25);
  EXPECT_EQ(edit(std::nullopt, {}), kStillWaiting);
  EXPECT_EQ(console.screenWidth(), 80);
  EXPECT_EQ(console.screenLength(), 25);
  // The line under the cursor moves up to the last text row of the smaller screen.
  EXPECT_EQ(row(24), "line 30");
  EXPECT_EQ(backend.shownCursor().y, 23);  // rows count from 0 here
  EXPECT_NE(platform::screenText(console, 1, 25, 80).find("EDIT message for"), std::string::npos);
}

}  // namespace
}  // namespace reader
