/*
 * Checks the boxes, the centred field and the yes/no dialog by drawing them on a headless screen
 * and reading back cells, colours, cursor and pointer. Input for the dialog is scripted on the
 * backend before the call, because askYesNo() does not return until it gets a key or a click. When
 * the script runs out the backend throws, which the last test uses to look at a dialog that is
 * still open.
 */
#include "reader/toolkit/message_box.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader {
namespace {

using testing::ToolkitScreen;

// The expected frame is spelled out here, as the box constants in message_box.cpp are local to
// that file: 75 inner cells and two borders make 77 columns.
const std::string kTop = "\xDA" + std::string(75, '\xC4') + "\xBF";
const std::string kMiddle = "\xB3" + std::string(75, ' ') + "\xB3";
const std::string kBottom = "\xC0" + std::string(75, '\xC4') + "\xD9";
const uint8_t kDialog = platform::makeAttribute(14, 4);  // K on L

// A length of 72 puts the text at column 40 - 36 = 4, although the text has only 18 characters.
// The rest of the 72 is room for an input line, so the cursor has to stand at column 22 with the
// dialog colours still set.
TEST(MessageBox, FrameTextAndCursor) {
  ToolkitScreen screen;
  messageBox(screen.ctx, "Insert file name: ", 72, 3);
  // Reads one cell more on either side of the frame, to show that the box spans columns 2 to 78
  // and no more.
  EXPECT_EQ(screen.text(1, 3, 79), " " + kTop + " ");
  EXPECT_EQ(screen.text(2, 5, 77), kBottom);
  // The length handed in places the text, not the text's own length.
  EXPECT_EQ(screen.text(2, 4, 77), "\xB3 Insert file name: " + std::string(56, ' ') + "\xB3");
  EXPECT_EQ(screen.attributeAt(2, 3), kDialog);
  EXPECT_EQ(screen.attributeAt(20, 4), kDialog);
  EXPECT_EQ(screen.attributeAt(1, 3), platform::makeAttribute(7, 0));
  EXPECT_EQ(screen.console.whereX(), 4 + 18);
  EXPECT_EQ(screen.console.whereY(), 4);
  EXPECT_EQ(screen.console.attribute(), kDialog);

  // The odd length is halved downwards: 40 - 9 / 2 gives column 36.
  messageBoxCentre(screen.ctx, "Saving...", 9);
  EXPECT_EQ(screen.text(2, 12, 77), kTop);
  EXPECT_EQ(screen.text(36, 13, 9), "Saving...");
  EXPECT_EQ(screen.text(2, 14, 77), kBottom);
}

TEST(MessageBox, BoxesStayCentredOnWiderScreens) {
  for (int width : {80, 132, 200}) {
    SCOPED_TRACE(width);
    ToolkitScreen screen;
    screen.console.setScreenSize(width, 50);
    // Half of the extra columns is added on the left: 2, 28 and 62 for the three widths.
    const int left = 2 + (width - 80) / 2;
    messageBoxCentre(screen.ctx, "Saving...", 9);
    EXPECT_EQ(screen.text(left, 12, 77), kTop);
    EXPECT_EQ(screen.text(left + 34, 13, 9), "Saving...");
    EXPECT_EQ(screen.console.whereX(), left + 34 + 9);  // an input line opens here

    // The yes/no dialog in the same place; a click left of the screen's
    // middle is yes, right of it no.
    for (bool leftHalf : {true, false}) {
      // The two cells next to the middle. At 80 columns the limit is 4 * 80 = 320 pixels; column
      // 40 starts at pixel 312 and means yes, column 41 starts at 320 and means no.
      const int column = leftHalf ? width / 2 : width / 2 + 1;
      screen.backend.click(column, 40);
      EXPECT_EQ(askYesNo(screen.ctx, "Go on?", false), leftHalf) << column;
      EXPECT_EQ(screen.text(left, 10, 77), kTop);
      EXPECT_EQ(screen.text(left + 35, 11, 6), "Go on?");
    }
  }
}

// For "abc" in 6 columns the split is (3 + 6) / 2 = 4, which leaves one blank before the text and
// two after it.
TEST(CentredField, RightAlignedInTheFirstHalfAndAHalf) {
  struct Case {
    std::string text;
    int width;
    std::string shown;  // the field and one cell after it
  };
  const Case cases[] = {
      {"ab", 6, "  ab  |"},
      {"abc", 6, " abc  |"},
      {"abcdef", 6, "abcdef|"},
      {"", 3, "   |"},
      {"abcdefgh", 4, "abcdefgh|"},  // not cut
  };
  for (const Case& c : cases) {
    ToolkitScreen screen;
    screen.console.gotoXY(1, 2);
    // The row is filled with bars first, so that a blank written outside the field would show up
    // as a missing bar.
    screen.console.write(std::string(20, '|'));
    centredField(screen.ctx, 3, 2, c.text, c.width);
    EXPECT_EQ(screen.text(3, 2, int(c.shown.size())), c.shown) << c.text << "/" << c.width;
    EXPECT_EQ(screen.text(1, 2, 2), "||");
  }
}

TEST(AskYesNo, KeysAndClicks) {
  struct Case {
    const char* name;
    bool defaultYes;
    std::function<void(platform::HeadlessBackend&)> script;
    bool answer;
  };
  // Captures the pointer and not the characters, which is enough for the string literals passed
  // below.
  auto type = [](const char* keys) { return [=](platform::HeadlessBackend& b) { b.type(keys); }; };
  const Case cases[] = {
      {"y", false, type("y"), true},
      {"S", false, type("S"), true},
      {"o", false, type("o"), true},
      {"n", true, type("n"), false},
      {"Esc", true, type("\x1b"), false},
      {"Enter takes yes", true, type("\r"), true},
      {"Enter takes no", false, type("\r"), false},
      {"other key", true, type("q"), true},
      {"extended key", false,
       [](platform::HeadlessBackend& b) { b.extendedKey(platform::keys::scan::f1); }, false},
      {"click left half, any row", false, [](platform::HeadlessBackend& b) { b.click(40, 25); }, true},
      {"click right half", true, [](platform::HeadlessBackend& b) { b.click(41, 1); }, false},
      {"right button left half", false,
       [](platform::HeadlessBackend& b) { b.click(1, 12, platform::mouse_buttons::right); }, true},
  };
  for (const Case& c : cases) {
    ToolkitScreen screen;
    c.script(screen.backend);
    EXPECT_EQ(askYesNo(screen.ctx, "Save settings?", c.defaultYes), c.answer) << c.name;
    // The dialog has to use up its whole input, including the second byte of an extended key and
    // the release of a mouse button; a leftover would reach the next screen.
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    // The answer is written in capitals over the word drawn earlier, whether or not it was the
    // default.
    if (c.answer)
      EXPECT_EQ(screen.text(36, 12, 3), "YES") << c.name;
    else
      EXPECT_EQ(screen.text(43, 12, 2), "NO") << c.name;
    EXPECT_EQ(screen.console.attribute(), platform::makeAttribute(7, 0)) << c.name;  // D on A
    EXPECT_FALSE(screen.console.mouseDriver().pointerVisible()) << c.name;
  }
}

TEST(AskYesNo, DrawsTheDialogInEitherLanguage) {
  struct Case {
    bool italian;
    bool defaultYes;
    std::string answers;  // columns 35 to 46 of row 12
  };
  const Case cases[] = {
      {false, true, ">YES<   No  "},
      {false, false, " Yes   >NO< "},
      {true, true, ">SI'<   No  "},
      {true, false, " S\x8D    >NO< "},
  };
  for (const Case& c : cases) {
    ToolkitScreen screen;
    screen.config.language = c.italian ? 1 : 0;
    // With no script the dialog keeps waiting until the backend throws, so the screen keeps the
    // state before an answer: the default in its brackets, the pointer visible and the clock drawn
    // by the waiting loop.
    EXPECT_THROW(askYesNo(screen.ctx, "Leave original message?", c.defaultYes),
                 platform::HeadlessScriptEnded);
    EXPECT_EQ(screen.text(2, 10, 77), kTop);
    EXPECT_EQ(screen.text(2, 13, 77), kBottom);
    EXPECT_EQ(screen.text(29, 11, 23), "Leave original message?");
    EXPECT_EQ(screen.text(35, 12, 12), c.answers);
    EXPECT_EQ(screen.attributeAt(35, 12), kDialog);
    EXPECT_TRUE(screen.console.mouseDriver().pointerVisible());
    EXPECT_EQ(screen.text(70, 1, 8), "12:00:00");
  }
}

}  // namespace
}  // namespace reader
