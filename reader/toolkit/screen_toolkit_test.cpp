/*
 * Checks the toolkit against a headless screen: mouse parking and range, screen setup, waiting for
 * input, the beep, the clock and the saved screen. Input is queued beforehand and then consumed by
 * the calls under test, while results are read back from cells, attributes, the mouse driver and
 * the recorded bells.
 */
#include "reader/toolkit/screen_toolkit.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader {
namespace {

using testing::ToolkitScreen;

TEST(ScreenToolkit, ParkMouse) {
  struct Case {
    int width, rows, park, x, y;
  };
  // The centre of 80 x 25 is 4 * 80 = 320 by 4 * 25 = 100, and the far corner of 80 x 50 is 633 by
  // 8 * 50 - 7 = 393. Positions 5 and 255 are not defined and must leave the pointer at 48, 56.
  const Case cases[] = {
      {80, 25, 0, 320, 100}, {80, 25, 1, 1, 1},     {80, 25, 2, 633, 1}, {80, 25, 3, 1, 193},
      {80, 25, 4, 633, 193}, {80, 50, 4, 633, 393}, {80, 25, 5, 48, 56}, {80, 25, 255, 48, 56},
  };
  for (const Case& c : cases) {
    ToolkitScreen screen;
    screen.config.screenWidth = int16_t(c.width);
    screen.config.screenLength = int16_t(c.rows);
    screen.config.mouseParkPosition = 1;
    setUpScreen(screen.ctx);
    // A place that none of the park positions gives, so that a pointer left alone can be told from
    // a parked one.
    setMousePosition(screen.ctx, 48, 56);
    screen.config.mouseParkPosition = uint8_t(c.park);
    parkMouse(screen.ctx);
    EXPECT_EQ(screen.console.mouseDriver().x(), c.x) << c.park;
    EXPECT_EQ(screen.console.mouseDriver().y(), c.y) << c.park;
  }
}

TEST(ScreenToolkit, SetUpScreenBySizeAndRange) {
  struct Case {
    int16_t width, rows;
    int consoleWidth, consoleRows;
  };
  // The last two rows hold sizes out of range: -1 and -3 are raised to 1, and 32000 and 300 are
  // lowered to 255.
  const Case cases[] = {{80, 25, 80, 25}, {80, 50, 80, 50}, {-1, -3, 1, 1}, {32000, 300, 255, 255}};
  for (const Case& c : cases) {
    ToolkitScreen screen;
    screen.config.screenWidth = c.width;
    screen.config.screenLength = c.rows;
    // Colours other than the expected 7 on 0, so that the attribute checked below must come from
    // the setup.
    screen.console.setColours(15, 1);
    setUpScreen(screen.ctx);
    EXPECT_EQ(screen.console.screenWidth(), c.consoleWidth);
    EXPECT_EQ(screen.console.screenLength(), c.consoleRows);
    EXPECT_EQ(screen.console.attribute(), platform::makeAttribute(7, 0));
    EXPECT_EQ(screen.attributeAt(c.consoleWidth, c.consoleRows), platform::makeAttribute(7, 0));
    // The range keeps the pointer off the first pixel row and column.
    setMousePosition(screen.ctx, 0, 30000);
    // The driver keeps the pointer within the range: 0 becomes 1, and 30000 becomes 199 on 25 rows
    // or 7 on a single row.
    EXPECT_EQ(mouseX(screen.ctx), 1);
    EXPECT_EQ(mouseY(screen.ctx), 8 * c.consoleRows - 1);
  }
}

TEST(ScreenToolkit, WaitKeyOrClick) {
  ToolkitScreen screen;
  // Five events for five waits: each call has to use up its own event in full, including the scan
  // code of F1 and the release of a button.
  screen.backend.type("a")
      .extendedKey(platform::keys::scan::f1)
      .click(3, 3)
      .click(3, 3, platform::mouse_buttons::right)
      .type("b");
  EXPECT_EQ(waitKeyOrClick(screen.ctx), 'a');
  EXPECT_EQ(waitKeyOrClick(screen.ctx), 0);
  EXPECT_EQ(waitKeyOrClick(screen.ctx), -1);
  EXPECT_EQ(waitKeyOrClick(screen.ctx), -2);
  EXPECT_EQ(waitKeyOrClick(screen.ctx), 'b');  // the scan code was dropped, not left for later
  EXPECT_EQ(screen.text(70, 1, 8), std::string(8, ' '));  // no clock here
}

TEST(ScreenToolkit, WithoutDriverEveryButtonIsUp) {
  ToolkitScreen screen(false);
  // The click is queued ahead of the key, so a button reported without a driver would end the wait
  // with -1 instead of 'k'.
  screen.backend.click(3, 3).type("k");
  setUpScreen(screen.ctx);
  EXPECT_FALSE(mouseButtonDown(screen.ctx, 3));
  EXPECT_EQ(waitKeyOrClick(screen.ctx), 'k');
}

TEST(ScreenToolkit, BeepByMode) {
  struct Case {
    int8_t mode;
    bool keyWaiting;
    int durationMs;  // 0: no sound
  };
  // A mode of -1 counts as on, and the waiting key alone makes the difference between 300 and 50
  // ms.
  const Case cases[] = {{0, false, 0}, {-1, false, 300}, {-1, true, 50}, {1, false, 300}};
  for (const Case& c : cases) {
    ToolkitScreen screen;
    screen.config.beepMode = c.mode;
    if (c.keyWaiting) screen.backend.type("x");
    beep(screen.ctx);
    if (c.durationMs == 0) {
      EXPECT_EQ(screen.backend.bellCount(), 0);
    } else {
      ASSERT_EQ(screen.backend.bellCount(), 1);
      EXPECT_EQ(screen.backend.bells()[0].frequencyHz, 500);
      EXPECT_EQ(screen.backend.bells()[0].durationMs, c.durationMs);
    }
  }
}

TEST(ScreenToolkit, ClockKeepsCursorAndColours) {
  ToolkitScreen screen;
  // Single digits show that the parts are padded with zeros.
  screen.backend.setTime({9, 5, 7});
  screen.console.setColours(14, 1);
  screen.console.gotoXY(12, 9);
  showClock(screen.ctx);
  EXPECT_EQ(screen.text(70, 1, 8), "09:05:07");
  // Column 77 holds the last of the eight characters, so the clock's colours reach to its end.
  EXPECT_EQ(screen.attributeAt(77, 1), platform::makeAttribute(0, 7));
  EXPECT_EQ(screen.console.whereX(), 12);
  EXPECT_EQ(screen.console.whereY(), 9);
  EXPECT_EQ(screen.console.attribute(), platform::makeAttribute(14, 1));
}

TEST(ScreenToolkit, ScreenSavePutsCellsAndCursorBack) {
  ToolkitScreen screen;
  screen.console.setColours(11, 2);
  // The control byte checks that such a cell comes back like any other.
  screen.console.write("some \x01 text");
  screen.console.gotoXY(40, 20);
  const auto before = testing::allCells(screen.console);
  ScreenSave saved(screen.console);
  saved.save();
  clearScreen(screen.ctx);
  screen.console.write("covered");
  saved.restore();
  EXPECT_EQ(testing::allCells(screen.console), before);
  EXPECT_EQ(screen.console.whereX(), 40);
  EXPECT_EQ(screen.console.whereY(), 20);
}

}  // namespace
}  // namespace reader
