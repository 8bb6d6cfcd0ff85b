#include "reader/reading/area_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "msgbase/pointers.h"
#include "platform/keys.h"
#include "platform/testing/scratch_dir.h"
#include "reader/testing/pick_list_test_fixture.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;
using testing::Click;
using testing::extended;
using testing::keys;
using testing::Script;
namespace scan = platform::keys::scan;

class AreaListTest : public testing::PickListTest {
 protected:
  // No value means that the script ran out with the list still open, which differs from 0, a
  // result that Esc can give.
  std::optional<int> areas(bool setCurrent, bool fromTop, int first) {
    return run([&] { return selectArea(session, setCurrent, fromTop, first); });
  }
};

TEST_F(AreaListTest, AreaListMovesAndPagesWithinTheBase) {
  // 64 slots on pages of 24: the last full page starts at 40.
  struct Case {
    const char* name;
    int first;
    Script script;
    std::initializer_list<Click> clicks;
    int pageStart, highlighted, bells;
  } cases[] = {
      {"opens on the page of first", 31, {}, {}, 24, 31, 0},
      {"page down stops at the last full page", 31, extended(scan::pageDown), {}, 40, 47, 0},
      {"page down there draws it again", 31, extended(scan::pageDown) + keys("c"), {}, 40, 47, 0},
      {"page up from the first page beeps", 31, keys("LL"), {}, 0, 7, 1},
      {"up from the first entry beeps", 0, extended(scan::up), {}, 0, 0, 1},
      {"down from the last entry beeps", 63, keys("n"), {}, 48, 63, 1},
      {"down past the last row opens the next page", 47, extended(scan::down), {}, 48, 48, 0},
      {"up past the first row opens the previous page", 48, keys("P"), {}, 24, 47, 0},
      {"up from a clamped page keeps the entry order", 31, extended(scan::pageDown) + keys("ppppppp") + keys("p"),
       {}, 16, 39, 0},
      {"the paging column pages up and down", 31, {}, {{80, 2}, {80, 10}, {80, 10}}, 40, 47, 0},
      {"undefined slots are listed but not chosen", 5, keys("\r"), {}, 0, 5, 1},
      {"a beyond-the-base first starts at 0", 900, {}, {}, 0, 0, 0},
      {"end shows the last full page", 5, extended(scan::end), {}, 40, 63, 0},
      {"home goes to the first area", 31, extended(scan::home), {}, 0, 0, 0},
      {"home on the first area beeps", 0, extended(scan::home), {}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = bells();
    queue(c.script, c.clicks);
    EXPECT_EQ(areas(true, false, c.first), std::nullopt);
    EXPECT_EQ(numberOnRow(1, 5), c.pageStart);
    EXPECT_EQ(highlighted(5), c.highlighted);
    EXPECT_EQ(bells() - before, c.bells);
  }
  // Without a user's pointers the area's number of messages ends the
  // description's column.
  EXPECT_EQ(screen.text(1, 2, 78),
            "    1: Italian chat                           0 IT.CHAT                       ");
  EXPECT_EQ(screen.text(1, 25, 79),
            " Select area with cursor keys (Enter accepts; PgUp/PgDn scrolls) or with mouse ");
}

TEST_F(AreaListTest, CountsShowNewMailClearOfTheClock) {
  platform::testing::writeHostFile("msg/LastRead.Vyn", std::string(16 * 64, '\0'));
  for (int i = 0; i < 5; ++i) appendTestMessage(base, 0, {});
  for (int i = 0; i < 3; ++i) appendTestMessage(base, 2, {});
  msgbase::setLastRead(base, 0, 0, 1, true);  // 3 new
  msgbase::setLastRead(base, 0, 2, 2, true);  // none new
  session.state.userKnown = true;
  queue({});
  areas(true, true, 0);
  // At 80 columns the new count, marked as new, ends the description's
  // column; the clock on row 1 leaves it whole, and an area without new mail
  // shows no number.
  EXPECT_EQ(screen.text(1, 1, 79),
            "    0: Matrix (or Netmail)                3 new #NETMAIL             12:00:00  ");
  EXPECT_EQ(screen.text(1, 3, 79),
            "    2: Linux users                              LINUX.ITA                      ");

  // A wide screen has room for both numbers after the tag, left of the clock.
  screen.config.setFollowTerminal();
  screen.backend.resize(132, 50);
  queue({});
  areas(true, true, 0);
  EXPECT_EQ(screen.text(79, 1, 23), "      5 msgs      3 new");
  EXPECT_EQ(screen.text(79, 3, 23), "      3 msgs      0 new");
  EXPECT_EQ(screen.text(122, 1, 8), "12:00:00");
}

TEST_F(AreaListTest, AreaListChoosesAndLeaves) {
  // Area 2 is the one with messages here, so entering it sets the count to 3.
  for (int i = 0; i < 3; ++i) appendTestMessage(base, 2, {});
  struct Case {
    const char* name;
    bool setCurrent, fromTop;
    int first;
    Script script;
    // Row 1 holds area 0 on the first page, so a click on row 4 takes area 3. With 63 highlighted
    // the page starts at 48 and fills 16 rows, so row 20 lies below the list and takes the last
    // entry.
    std::initializer_list<Click> clicks;
    int result, currentArea, messageCount, bells;
    bool quit = false;
  } cases[] = {
      {"Esc from the top gives 0", true, true, 0, keys("\x1b"), {}, 0, 30, 0, 0},
      {"Esc otherwise gives the current area", true, false, 31, keys("\x1b"), {}, 30, 30, 0, 0},
      {"Enter enters the area", true, false, 2, keys("\r"), {}, 2, 2, 3, 0},
      {"without setCurrent nothing changes", false, false, 2, keys("\r"), {}, 2, 30, 0, 0},
      {"a click on a row chooses it", true, true, 0, {}, {{10, 4}}, 3, 3, 0, 0},
      {"a click below the list takes the last entry", true, false, 63, {}, {{10, 20}}, 63, 63, 0, 0},
      {"the prompt row chooses nothing", true, false, 2, keys("\x1b"), {{10, 25}}, 30, 30, 0, 1},
      {"an undefined slot beeps and waits", true, false, 4, keys("\r\x1b"), {}, 30, 30, 0, 1},
      {"S asks to stop", true, false, 2, keys("s"), {}, 30, 30, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.state = {};
    // Area 30 is not chosen in any case, so finding it still current shows that the list entered
    // no other area.
    session.state.currentArea = 30;
    int before = bells();
    // Clicks are queued first here, so that a closing Esc comes after them.
    for (const Click& click : c.clicks) screen.backend.click(click.column, click.row);
    testing::play(screen.backend, c.script);
    EXPECT_EQ(areas(c.setCurrent, c.fromTop, c.first), c.result);
    EXPECT_EQ(session.state.currentArea, c.currentArea);
    EXPECT_EQ(session.state.messageCount, c.messageCount);
    EXPECT_EQ(session.state.quitRequested, c.quit);
    EXPECT_EQ(bells() - before, c.bells);
  }
}

TEST_F(AreaListTest, HelpAndShellLeaveTheAreaListAsItWas) {
  ::setenv("COMSPEC", "true", 1);
  // With no input the list is drawn once and left open, which gives the cells to compare with.
  queue({});
  areas(true, false, 31);
  auto drawn = testing::allCells(screen.console);
  // "?" opens the help and "x" closes it; "j" then runs the shell, here the command "true", which
  // ends at once.
  queue(keys("?x") + keys("j"));
  EXPECT_EQ(areas(true, false, 31), std::nullopt);
  EXPECT_EQ(testing::allCells(screen.console), drawn);
  ::unsetenv("COMSPEC");
}

}  // namespace
}  // namespace reader
