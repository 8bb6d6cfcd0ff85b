/*
 * Drives selectOrigin() with queued keys and clicks and checks the origin table, the area's
 * `originIndex` and the flag that marks the areas as changed. origins() gives nothing while the
 * list still waits for input, and otherwise the result of the selection. The tests begin with two
 * used slots, 0 and 1, so slot 2 is the first free one.
 */
#include "reader/reading/origin_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "reader/testing/pick_list_test_fixture.h"

namespace reader {
namespace {

using testing::Click;
using testing::extended;
using testing::keys;
using testing::Script;
namespace scan = platform::keys::scan;

class OriginListTest : public testing::PickListTest {
 protected:
  std::optional<int> origins(int area) {
    return run([&] { return selectOrigin(session, area); });
  }
  msgbase::AreaRecord chat() { return msgbase::areaRecord(base, 1); }
  void setChatOrigin(int index) {
    msgbase::changeAreaRecord(base, 1, [&](msgbase::AreaRecord& r) { r.originIndex = uint8_t(index); });
  }
  std::string origin(int index) { return base.origins.entries[size_t(index)].str(); }
};

TEST_F(OriginListTest, OriginListMovesAndPagesOverTheWholeTable) {
  // Index 30 is the seventh row of the page that starts at 24. No case makes a choice, so the area
  // keeps this index and each case opens there.
  setChatOrigin(30);
  // 256 entries on pages of 24: the last full page starts at 232.
  struct Case {
    // Paging keeps the row: the page start goes 24, 48 and so on to 216, then stops at 232 instead
    // of 240, and the bar ends on 232 + 6 = 238.
    const char* name;
    Script script;
    std::initializer_list<Click> clicks;
    int pageStart, highlighted, bells;
  } cases[] = {
      {"opens on the area's origin", {}, {}, 24, 30, 0},
      {"upper-case letters move", keys("NNP"), {}, 24, 31, 0},
      {"lower-case letters have no meaning", keys("npl?js"), {}, 24, 30, 6},
      {"page down stops at the last full page",
       keys("CCCCCCCCCC"), {}, 232, 238, 0},
      {"the paging column pages", {}, {{80, 3}}, 0, 6, 0},
      {"end shows the last full page", extended(scan::end), {}, 232, 255, 0},
      {"home goes back to the first", extended(scan::end) + extended(scan::home), {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = bells();
    queue(c.script, c.clicks);
    EXPECT_EQ(origins(1), std::nullopt);
    EXPECT_EQ(numberOnRow(1, 3), c.pageStart);
    EXPECT_EQ(highlighted(3), c.highlighted);
    EXPECT_EQ(bells() - before, c.bells);
  }
  EXPECT_EQ(screen.text(1, 25, 79),
            "   Select origin with cursors,Enter,PgUp/PgDn scrolls or mouse (Ins: create)   ");
}

TEST_F(OriginListTest, ChoosingStoresTheIndexAndEscKeepsIt) {
  struct Case {
    const char* name;
    Script script;
    std::initializer_list<Click> clicks;
    int result, originIndex, bells;
  } cases[] = {
      {"Enter on a used slot", keys("N\r"), {}, 1, 1, 0},
      {"a click on a used slot", {}, {{5, 1}}, 0, 0, 0},
      {"an empty slot beeps", keys("NN\r\x1b"), {}, 0, 0, 1},
      {"Esc", keys("N\x1b"), {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setChatOrigin(0);
    // Cleared after setChatOrigin(), so that the flag tells only what selectOrigin() did.
    base.areas.areaDirty = false;
    int before = bells();
    for (const Click& click : c.clicks) screen.backend.click(click.column, click.row);
    testing::play(screen.backend, c.script);
    EXPECT_EQ(origins(1), c.result);
    EXPECT_EQ(chat().originIndex, c.originIndex);
    // The area starts at origin 0, so choosing slot 0 changes nothing and must not mark the areas
    // as changed.
    EXPECT_EQ(base.areas.areaDirty, c.originIndex != 0);
    EXPECT_EQ(bells() - before, c.bells);
  }
}

TEST_F(OriginListTest, CreatingAnOriginTakesTheFirstFreeSlot) {
  // The cases build on each other, each filling the slot that the next one finds taken. The Esc
  // case has to come last: its slot stays empty, so a further creation would get slot 5 again.
  struct Case {
    const char* name;
    Script script;
    std::initializer_list<Click> clicks;
    int slot;
    std::string text;
  } cases[] = {
      {"Ins", extended(scan::insert) + keys("Turin, Italy\r"), {}, 2, "Turin, Italy"},
      {"I", keys("I") + keys("Second\r"), {}, 3, "Second"},
      {"a click on the prompt", keys("Third\r"), {{30, 25}}, 4, "Third"},
      {"Esc leaves the slot empty but named", extended(scan::insert) + keys("gone\x1b"), {}, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base.areas.areaDirty = false;
    for (const Click& click : c.clicks) screen.backend.click(click.column, click.row);
    testing::play(screen.backend, c.script);
    EXPECT_EQ(origins(1), kOriginCreated);
    EXPECT_EQ(chat().originIndex, c.slot);
    EXPECT_TRUE(base.areas.areaDirty);
    EXPECT_EQ(origin(c.slot), c.text);
  }
  // The input prompt of the last case is still on the screen and names the slot.
  EXPECT_EQ(screen.text(3, 13, 10), "Origin#5: ");
}

TEST_F(OriginListTest, AFullTableWarnsAndReusesTheLastSlot) {
  for (int i = 0; i < msgbase::kOriginCount; ++i) base.origins.entries[size_t(i)].assign("o" + std::to_string(i));
  int before = bells();
  // "I" asks for a new origin, the space dismisses the warning, and "!" is typed after the text
  // already in slot 255, which is why "o255" becomes "o255!".
  queue(keys("I") + keys(" ") + keys("!\r"));
  EXPECT_EQ(origins(1), kOriginCreated);
  EXPECT_EQ(bells() - before, 1);
  EXPECT_EQ(chat().originIndex, 255);
  EXPECT_EQ(origin(255), "o255!");
  // The slot next to the reused one must keep its text.
  EXPECT_EQ(origin(254), "o254");
}

}  // namespace
}  // namespace reader
