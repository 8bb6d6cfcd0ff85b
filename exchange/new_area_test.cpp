// Echomail areas made for new tags, and the import that makes them for the
// boss's echomail when the point follows its subscriptions.
#include "exchange/new_area.h"

#include <gtest/gtest.h>

#include "exchange/testing/import_run.h"
#include "msgbase/area_table.h"
#include "msgbase/link_settings.h"

namespace exchange {
namespace {

using namespace exchange::testing;

// Sets up two friends whose order in the table gives their link numbers: the boss is 0, the other
// friend 1. The tests use these numbers for the autocreate setting and for the links of a new
// area.
class NewAreaTest : public ImportRunTest {
 protected:
  const msgbase::NetAddress kOther{2, 332, 200, 0};

  void SetUp() override {
    ImportRunTest::SetUp();
    msgbase::FriendRecord boss = msgbase::testing::definedFriend(kBoss);
    boss.sessionPassword.assign(kSessionPassword);
    msgbase::FriendRecord other = msgbase::testing::definedFriend(kOther);
    other.sessionPassword.assign(kSessionPassword);
    msgbase::testing::writeFriendTable({boss, other});
    base.out = err.stream();
  }
  msgbase::AreaRecord area(int n) {
    // Refreshed before each read, so the checks see what an import or echoAreaFor saved.
    msgbase::refreshAreaTable(base);
    return msgbase::areaRecord(base, n);
  }
};

// The cases share one base and their order matters: the three that make nothing come first, while
// area 5 is still empty. Once the last has made it, their check for an empty description would
// fail.
TEST_F(NewAreaTest, EchomailFromTheBossMakesItsAreaOnlyWhenAutocreateIsOn) {
  struct Case {
    const char* name;
    bool on;
    msgbase::NetAddress from;
    const char* tag;
    bool made;
  } cases[] = {
      {"off", false, kBoss, "NEW.ECHO", false},
      {"from another friend", true, kOther, "NEW.ECHO", false},
      {"a tag that names no echomail area", true, kBoss, "#NETMAIL2", false},
      {"on", true, kBoss, "new.echo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msgbase::setLinkAutoCreate(base, 0, c.on);
    // Area 63 takes the mail that gets no area and keeps it from case to case, so each case
    // compares with its own starting count: two more when nothing is made, no change otherwise.
    const size_t bad = storedMessages(base, 63).size();
    const ImportSummary s = importPacket({echomailFrom(c.tag, "uno\r"), echomailFrom(c.tag, "due\r")}, c.from);
    EXPECT_EQ(s.messages, 2) << err.text();
    const std::string summary = importSummaryText(s);
    if (!c.made) {
      EXPECT_EQ(storedMessages(base, 63).size(), bad + 2);
      EXPECT_TRUE(area(5).description.empty());
      EXPECT_EQ(summary.find("made"), std::string::npos) << summary;
      continue;
    }
    EXPECT_EQ(storedMessages(base, 63).size(), bad);
    const msgbase::AreaRecord r = area(5);
    EXPECT_EQ(r.tag.str(), "NEW.ECHO");
    EXPECT_EQ(r.description.str(), "NEW.ECHO");  // the tag as the packet names it, in upper case
    EXPECT_TRUE(r.friendLinked(0));
    EXPECT_FALSE(r.friendLinked(1));
    const auto stored = storedMessages(base, 5);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(stored[0].text.starts_with("uno\r")) << stored[0].text;
    // The second message must land in the area made for the first, not take the next slot.
    EXPECT_TRUE(area(6).description.empty());
    EXPECT_NE(summary.find("; area 5 made for NEW.ECHO"), std::string::npos) << summary;
  }
}

TEST_F(NewAreaTest, ANewAreaTakesTheSlotOfItsTagElseTheFirstFreeOneAndATableWithoutOneRefuses) {
  // Slot 9 now has a tag but no description, so it must be chosen although slot 5 is free and
  // comes earlier.
  msgbase::changeAreaRecord(base, 9, [](msgbase::AreaRecord& r) { r.tag.assign("HALF.MADE"); });
  msgbase::saveAreaTable(base, true);
  struct Case {
    const char* tag;
    int area;
    // Each case builds on the ones before: "FIRST" makes area 5, and "first" then finds it
    // whatever the case of its letters.
    bool made;
  } cases[] = {{"half.made", 9, true}, {"FIRST", 5, true}, {"IT.CHAT", 1, false}, {"first", 5, false}};
  for (const Case& c : cases) {
    msgbase::Result<EchoArea> a = echoAreaFor(base, c.tag, 0);
    ASSERT_TRUE(a) << a.refusal().text;
    EXPECT_EQ(a->area, c.area) << c.tag;
    EXPECT_EQ(a->made, c.made) << c.tag;
  }
  for (int n = 0; n < base.node.areaCount; ++n) {
    if (area(n).description.empty()) {
      // Every tag is different, so each call uses up a free slot instead of finding an area made
      // earlier.
      ASSERT_TRUE(echoAreaFor(base, "FILL." + std::to_string(n), 0));
    }
  }
  // Both refusals carry the same status: here no slot is left, while "TWO WORDS" fails on its
  // blank before the table is looked at.
  EXPECT_EQ(echoAreaFor(base, "ONE.MORE", 0).status(), msgbase::Status::unusableSetting);
  EXPECT_EQ(echoAreaFor(base, "TWO WORDS", 0).status(), msgbase::Status::unusableSetting);
}

}  // namespace
}  // namespace exchange
