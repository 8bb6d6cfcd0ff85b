/*
 * Checks how the screen's size is chosen from configuration and terminal, and how a SizeWatch
 * reports changes to it. The size cases build a bare console on a headless backend; the watch
 * cases share a screen whose queued resizes have to be taken by the console before changed() can
 * see them.
 */
#include "reader/toolkit/screen_size.h"

#include <gtest/gtest.h>

#include <optional>

#include "reader/testing/toolkit_test_fixture.h"

namespace reader {
namespace {

using testing::ToolkitScreen;

TEST(ScreenSize, TheConfiguredSizeOrTheTerminals) {
  struct Case {
    const char* name;
    int16_t width, length;                        // configured
    std::optional<platform::TerminalSize> terminal;
    ScreenSize wanted;
  };
  // The two sides are worked out separately: 80 and 0 against a terminal of 132 x 50 give 80 from
  // the configuration and 50 from the terminal. The minimum of 80 x 25 applies to a followed side,
  // which is why -3 may end as 1.
  const Case cases[] = {
      {"an explicit size is kept", 80, 25, platform::TerminalSize{132, 50}, {80, 25}},
      {"an explicit tall size is kept", 80, 50, platform::TerminalSize{100, 30}, {80, 50}},
      {"follow: the terminal's", 0, 0, platform::TerminalSize{132, 50}, {132, 50}},
      {"follow: a large terminal", 0, 0, platform::TerminalSize{200, 60}, {200, 60}},
      {"follow: 80 x 24 is refused", 0, 0, platform::TerminalSize{80, 24}, {80, 25}},
      {"follow: 60 columns are refused", 0, 0, platform::TerminalSize{60, 40}, {80, 40}},
      {"follow: never beyond 255", 0, 0, platform::TerminalSize{400, 300}, {255, 255}},
      {"follow without a terminal size", 0, 0, std::nullopt, {80, 25}},
      {"only the rows follow", 80, 0, platform::TerminalSize{132, 50}, {80, 50}},
      {"a damaged size is kept within range", -3, 900, platform::TerminalSize{132, 50}, {1, 255}},
  };
  for (const Case& c : cases) {
    platform::HeadlessBackend backend;
    // The row without a terminal size skips this call and so reaches the 80 x 25 fallback.
    if (c.terminal) backend.setTerminalSize(c.terminal->width, c.terminal->rows);
    platform::Console console(backend);
    ReaderConfig config = defaultReaderConfig();
    config.screenWidth = c.width;
    config.screenLength = c.length;
    ScreenContext ctx{console, config};
    EXPECT_EQ(wantedScreenSize(ctx), c.wanted) << c.name;
    setUpScreen(ctx);
    EXPECT_EQ(console.screenWidth(), c.wanted.width) << c.name;
    EXPECT_EQ(console.screenLength(), c.wanted.rows) << c.name;
  }
}

// A screen that follows the terminal, set up at 80 x 25.
struct FollowingScreen : ToolkitScreen {
  FollowingScreen() : ToolkitScreen(true) {}
  void setUp(bool follow) {
    // Chosen before setUpScreen, which reads the configuration to find the first size.
    if (follow) config.setFollowTerminal();
    setUpScreen(ctx);
  }
  // Lets the console take the queued events, as a waiting screen does.
  void takeInput() {
    while (!backend.scriptEnded()) console.keyWaiting();
  }
};

TEST(SizeWatch, SeesEachResizeOnceWithTheScreenClearedAtItsNewSize) {
  FollowingScreen screen;
  screen.setUp(true);
  SizeWatch watch(screen.ctx);
  EXPECT_FALSE(watch.changed());
  // Written at the old size, so that the blanks found in its place later prove the clearing.
  screen.console.write("old text");
  screen.backend.resize(132, 50);
  screen.takeInput();
  EXPECT_TRUE(watch.changed());
  EXPECT_EQ(screen.console.screenWidth(), 132);
  EXPECT_EQ(screen.console.screenLength(), 50);
  EXPECT_EQ(screen.text(1, 1, 8), "        ");
  EXPECT_FALSE(watch.changed());

  // A resize taken by a screen shown over this one is seen here too.
  screen.backend.resize(200, 60);
  screen.takeInput();
  {
    // The constructor takes the resize and records 200 x 60, so this watch has nothing to report.
    // The outer one still remembers 132 x 50 and therefore sees the change on its next call.
    SizeWatch over(screen.ctx);
    EXPECT_FALSE(over.changed());
  }
  EXPECT_TRUE(watch.changed());
  EXPECT_EQ(screen.console.screenWidth(), 200);

  // Below 80 x 25 the screen stays at 80 x 25, and the terminal shows its notice.
  screen.backend.resize(80, 24);
  screen.takeInput();
  // Still a change, because the screen goes from 200 x 60 to 80 x 25, with the 24 rows raised to
  // 25.
  EXPECT_TRUE(watch.changed());
  EXPECT_EQ(screen.console.screenWidth(), 80);
  EXPECT_EQ(screen.console.screenLength(), 25);
}

TEST(SizeWatch, AnExplicitSizeIgnoresTheTerminal) {
  FollowingScreen screen;
  screen.setUp(false);
  SizeWatch watch(screen.ctx);
  screen.console.write("kept");
  screen.backend.resize(132, 50);
  screen.takeInput();
  // The resize is taken, but the wanted size is still the configured one and equals the current
  // size, so the screen is not cleared and the text stays.
  EXPECT_FALSE(watch.changed());
  EXPECT_EQ(screen.console.screenWidth(), 80);
  EXPECT_EQ(screen.text(1, 1, 4), "kept");
}

}  // namespace
}  // namespace reader
