#include "reader/toolkit/backdrop.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/testing/toolkit_test_fixture.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

// A prompt in a box over a screen, resized while the user types in it: with a
// registered screen below, all of it is drawn anew at once; without one, the
// resize is left for the next screen that follows the terminal, and nothing
// the screen shows is lost meanwhile.
TEST(Backdrop, APromptFollowsAResizeOnlyOverAScreenThatCanBeDrawnAgain) {
  for (const bool registered : {true, false}) {
    SCOPED_TRACE(registered ? "registered" : "not registered");
    testing::ToolkitScreen screen;
    screen.config.setFollowTerminal();
    setUpScreen(screen.ctx);
    int draws = 0;
    const auto drawScreen = [&] {
      ++draws;
      clearScreen(screen.ctx);
      writeGlyphs(screen.ctx, screen.console.screenWidth() - 5, screen.console.screenLength(), "below");
    };
    drawScreen();
    if (registered) registerBackdrop(screen.ctx, &screen, drawScreen);
    messageBoxCentre(screen.ctx, "Name: ", 30);
    screen.backend.type("ab").resize(132, 50).type("c\r");
    std::string text;
    EXPECT_EQ(editLine(screen.ctx, screen.console.whereX(), screen.console.whereY(), 10, text, CaseMode::asTyped,
                       false),
              0);
    EXPECT_EQ(text, "abc");
    if (registered) {
      EXPECT_EQ(draws, 2);
      EXPECT_EQ(screen.text(127, 50, 5), "below");
      EXPECT_EQ(screen.text(28, 12, 1), "\xDA");  // the box centred on 132 columns
      EXPECT_EQ(screen.text(51, 13, 16), "Name: abc       ");
      EXPECT_TRUE(backdropRegisteredBy(screen.ctx, &screen));
    } else {
      EXPECT_EQ(draws, 1);
      EXPECT_EQ(screen.console.screenWidth(), 80);
      EXPECT_EQ(screen.text(75, 25, 5), "below");
      EXPECT_EQ(screen.text(25, 13, 16), "Name: abc       ");
      EXPECT_TRUE(screen.console.takeTerminalResize());  // still there for the next screen
    }
    // Cleared, the screen is another one: nothing is drawn again under a modal.
    clearScreen(screen.ctx);
    EXPECT_FALSE(screen.ctx.backdrop.screen);
    EXPECT_TRUE(screen.ctx.backdrop.over.empty());
  }
}

}  // namespace
}  // namespace reader
