/*
 * Drives MouseDriver as its two users do: reports go in through report() and forgetReports(),
 * questions through the register block. Reports take effect only when function 3 is called, so the
 * tests read buttons from its answer, and the number of polls between reports matters.
 */
#include "platform/mouse.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Builds the register block with BX = 0, so a nonzero BX afterwards was written by the driver.
MouseRegisters callDriver(MouseDriver& driver, std::uint16_t function, std::uint16_t cx = 0,
                          std::uint16_t dx = 0) {
  MouseRegisters regs{function, 0, cx, dx};
  driver.call(regs);
  return regs;
}

TEST(MouseDriver, ResetAnswersAndCentresTheHiddenPointer) {
  MouseDriver driver(true, 80, 25);
  MouseRegisters regs = callDriver(driver, 0);
  EXPECT_EQ(regs.ax, 0xFFFF);
  EXPECT_EQ(regs.bx, 2);
  EXPECT_FALSE(driver.pointerVisible());
  regs = callDriver(driver, 3);
  // The centre is 4 * 80 = 320 and 4 * 25 = 100, in pixels at 8 per cell.
  EXPECT_EQ(regs.cx, 320);
  EXPECT_EQ(regs.dx, 100);
}

TEST(MouseDriver, WithoutDeviceEveryCallLeavesTheRegisters) {
  MouseDriver driver(false, 80, 25);
  // The left press is queued even without a device; BX staying 0 below shows that function 3 does
  // not answer from it.
  driver.report({40, 40, mouse_buttons::left});
  for (std::uint16_t function : {0, 1, 3, 4, 7}) {
    MouseRegisters regs{function, 0, 11, 22};
    driver.call(regs);
    EXPECT_EQ(regs.ax, function);
    EXPECT_EQ(regs.bx, 0) << "function " << function;
    EXPECT_EQ(regs.cx, 11);
    EXPECT_EQ(regs.dx, 22);
  }
}

TEST(MouseDriver, PositionsStayInsideTheRange) {
  struct Case {
    int x, y, wantX, wantY;
  };
  // Range 1..639 x 1..199, as an 80 x 25 screen sets it up.
  const Case cases[] = {
      {633, 1, 633, 1}, {0, 0, 1, 1}, {700, 300, 639, 199}, {-5, 50, 1, 50}, {320, 100, 320, 100},
  };
  for (const Case& c : cases) {
    MouseDriver driver(true, 80, 25);
    callDriver(driver, 7, 1, 639);
    callDriver(driver, 8, 1, 199);
    // A negative coordinate travels as its 16-bit pattern: -5 becomes 65531 here, is read back as
    // -5 by function 4, and is then clamped to 1.
    callDriver(driver, 4, static_cast<std::uint16_t>(c.x), static_cast<std::uint16_t>(c.y));
    MouseRegisters regs = callDriver(driver, 3);
    EXPECT_EQ(regs.cx, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(regs.dx, c.wantY) << c.x << "," << c.y;
  }
}

TEST(MouseDriver, AQuickClickIsSeenDownOnceThenUp) {
  MouseDriver driver(true, 80, 25);
  driver.report({72, 32, mouse_buttons::right});
  driver.report({72, 32, 0});
  // Press and release are both queued, yet this poll applies only the press; the release stays in
  // the queue until the next poll.
  MouseRegisters first = callDriver(driver, 3);
  EXPECT_EQ(first.bx, mouse_buttons::right);
  // x = 72 gives 72 / 8 + 1 = column 10, and y = 32 gives row 5.
  EXPECT_EQ(first.cx / 8 + 1, 10);
  EXPECT_EQ(first.dx / 8 + 1, 5);
  EXPECT_EQ(callDriver(driver, 3).bx, 0);
  EXPECT_FALSE(driver.hasPending());
}

TEST(MouseDriver, ForgottenReportsNeverReachFunctionThree) {
  MouseDriver driver(true, 80, 25);
  // A queued click is dropped; the pointer stays where it went.
  driver.report({72, 32, mouse_buttons::left});
  // The last queued report decides where the pointer ends up, so 80, 40 is expected below and not
  // 72, 32.
  driver.report({80, 40, 0});
  driver.forgetReports();
  EXPECT_FALSE(driver.hasPending());
  MouseRegisters regs = callDriver(driver, 3);
  EXPECT_EQ(regs.bx, 0);
  EXPECT_EQ(regs.cx, 80);
  EXPECT_EQ(regs.dx, 40);

  // A button held when the reports were forgotten is up until it is released,
  // even while it moves; pressed again, it is down.
  driver.report({8, 8, mouse_buttons::right});
  driver.forgetReports();
  driver.report({16, 8, mouse_buttons::right});
  EXPECT_EQ(callDriver(driver, 3).bx, 0);
  // The release clears the ignored bit, so the press queued after it counts as new. One poll takes
  // both, as no untold press is being released.
  driver.report({16, 8, 0});
  driver.report({16, 8, mouse_buttons::right});
  EXPECT_EQ(callDriver(driver, 3).bx, mouse_buttons::right);

  // So is a button that function 3 had already told as down.
  driver.forgetReports();
  EXPECT_EQ(callDriver(driver, 3).bx, 0);
  // The right button was never released since it was forgotten, so its bit is masked out; the left
  // one is new and is told alone.
  driver.report({16, 8, mouse_buttons::right | mouse_buttons::left});
  EXPECT_EQ(callDriver(driver, 3).bx, mouse_buttons::left);
}

TEST(MouseDriver, ShowAndHideNest) {
  MouseDriver driver(true, 80, 25);
  callDriver(driver, 0);
  callDriver(driver, 1);
  EXPECT_TRUE(driver.pointerVisible());
  callDriver(driver, 1);  // a show never goes past visible
  callDriver(driver, 2);
  EXPECT_FALSE(driver.pointerVisible());
  // The count is now -2, so the first show brings it to -1, still hidden, and the second to 0.
  callDriver(driver, 2);
  callDriver(driver, 1);
  EXPECT_FALSE(driver.pointerVisible());
  callDriver(driver, 1);
  EXPECT_TRUE(driver.pointerVisible());
}

}  // namespace
}  // namespace platform
