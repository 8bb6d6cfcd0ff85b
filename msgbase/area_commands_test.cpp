/*
 * Runs the area operations on a sample base and checks both of their results: the table file on
 * disk and the text printed to out. The helper saved() takes a record from the file and not from
 * memory, so a change that was never saved fails the test. Refusals are caught by refusalOf as an
 * exit code with its text, and they must leave the file untouched.
 */
#include "msgbase/area_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "msgbase/base.h"
#include "msgbase/testing/refusal.h"
#include "msgbase/testing/test_base.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using testing::Refusal;
using testing::refusalOf;

// 256 areas, so that operations reach beyond the first window.
class AreaCommandsTest : public testing::SampleBaseTest {
 protected:
  // With 256 areas the highest valid number is 255, and 256 is the first one refused.
  AreaCommandsTest() : SampleBaseTest(256) {}
  AreaRecord saved(int area) {
    std::string table = readHostFile("msg/BaseDesc.Vyn");
    AreaRecord record;
    // The records lie one after another from the start of the file, so area 70 begins at 70 *
    // kAreaRecordSize.
    record.load(reinterpret_cast<const uint8_t*>(table.data()) + area * kAreaRecordSize);
    return record;
  }
  const std::string kWriting = "Writing MSG\\BaseDesc.Vyn...\n";
};

TEST_F(AreaCommandsTest, TagsAreUpperCaseAndEchoTagsConfirmed) {
  setAreaTag(base, 5, "fido.ita");
  setAreaTag(base, 6, "#local");
  // Each call writes the table once, but only the echo tag is confirmed; the tag beginning with #
  // adds nothing after its Writing line.
  EXPECT_EQ(out.text(), kWriting + "Area #5 has new echotag FIDO.ITA\n" + kWriting);
  EXPECT_EQ(saved(5).tag.str(), "FIDO.ITA");
  EXPECT_EQ(saved(6).tag.str(), "#LOCAL");
}

TEST_F(AreaCommandsTest, EachOperationChangesItsFieldsAndSaves) {
  setAreaDescription(base, 70, "Beyond the first window");
  setAreaNotes(base, 1, "SV:chat.txt");
  // The limits are stored as given, without a range check, so -1 days must come back as -1.
  setAreaLimits(base, 1, 500, -1);
  setAreaAddress(base, 1, 9);
  setAreaLevel(base, 1, 200);
  setAreaOrigin(base, 1, 1);
  // Friends 0 and 255 are the two ends of the valid range, which catches a link set one place off.
  linkFriend(base, 1, 0);
  linkFriend(base, 1, 255);
  linkFriend(base, 2, 9);
  unlinkFriend(base, 2, 9);
  AreaRecord one = saved(1);
  EXPECT_EQ(one.notes.str(), "SV:chat.txt");
  EXPECT_EQ(one.maxMessages, 500);
  EXPECT_EQ(one.maxDays, -1);
  EXPECT_EQ(one.akaIndex, 9);
  EXPECT_EQ(one.readLevel, 200);
  EXPECT_EQ(one.writeLevel, 200);
  EXPECT_EQ(one.originIndex, 1);
  EXPECT_TRUE(one.friendLinked(0));
  EXPECT_TRUE(one.friendLinked(255));
  // Linking and then unlinking friend 9 must leave the links equal to those of a fresh record,
  // with no other friend affected.
  EXPECT_EQ(saved(2).friendLinks, AreaRecord().friendLinks);
  EXPECT_EQ(saved(70).description.str(), "Beyond the first window");
  // The Writing line is part of the text searched for, which fixes the order: the origin is
  // confirmed before the table is saved.
  EXPECT_NE(out.text().find("Area #1(IT.CHAT) has now origin #1(Be smart, install Quorvex)\n" + kWriting),
            std::string::npos);
}

TEST_F(AreaCommandsTest, CreateDefinesAnAreaInOneSave) {
  // Fills two fields of the slot beforehand, one that createArea must keep and one that it must
  // reset. These direct changes print nothing, so the exact output below belongs to the two
  // creations alone.
  changeAreaRecord(base, 5, [&](AreaRecord& r) { r.notes.assign("kept"); });
  changeAreaRecord(base, 5, [&](AreaRecord& r) { r.akaIndex = 4; });
  createArea(base, 5, {"Linux", "linux.ita", 100, 14, 1});
  createArea(base, 6, {"Local", "#local", 50, 7, std::nullopt});
  // One Writing line per creation shows that all fields go out in a single save. Area 6 has
  // neither an echo tag nor an origin, so nothing follows its line.
  EXPECT_EQ(out.text(), kWriting + "Area #5 has new echotag LINUX.ITA\n" +
                            "Area #5(LINUX.ITA) has now origin #1(Be smart, install Quorvex)\n" + kWriting);
  AreaRecord five = saved(5);
  EXPECT_EQ(five.description.str(), "Linux");
  EXPECT_EQ(five.tag.str(), "LINUX.ITA");
  EXPECT_EQ(five.maxMessages, 100);
  EXPECT_EQ(five.maxDays, 14);
  EXPECT_EQ(five.originIndex, 1);
  EXPECT_EQ(five.akaIndex, 0);
  EXPECT_EQ(five.notes.str(), "kept");
  EXPECT_EQ(saved(6).tag.str(), "#LOCAL");
}

TEST_F(AreaCommandsTest, RefusalsChangeNothing) {
  std::string before = readHostFile("msg/BaseDesc.Vyn");
  std::string long40(40, 'd');
  // Most values lie just past a limit: area 256, AKA 10, a tag of 30 characters. Texts that are
  // too long and a bad AKA end with code 2, the other refusals with code 1. An origin of 0 still
  // counts as given, so it is refused for a tag beginning with #.
  struct Case {
    const char* what;
    std::function<void()> operation;
    Refusal refusal;
  } cases[] = {
      {"area 256", [&] { setAreaDescription(base, 256, "x"); }, {1, "256 is not a valid area number\a\n"}},
      {"area -1", [&] { setAreaLimits(base, -1, 1, 1); }, {1, "-1 is not a valid area number\a\n"}},
      {"create 256", [&] { createArea(base, 256, {"x", "X", 1, 1, std::nullopt}); },
       {1, "256 is not a valid area number\a\n"}},
      {"description", [&] { setAreaDescription(base, 1, long40); },
       {2, "\"" + long40 + "\" is too long to be an area description (at most 39 characters)\a\n"}},
      {"tag", [&] { createArea(base, 5, {"x", std::string(30, 'T'), 1, 1, std::nullopt}); },
       {2, "\"" + std::string(30, 'T') + "\" is too long to be an area tag (at most 29 characters)\a\n"}},
      {"notes", [&] { setAreaNotes(base, 1, std::string(80, 'n')); },
       {2, "\"" + std::string(80, 'n') + "\" is too long to be area notes (at most 79 characters)\a\n"}},
      {"aka", [&] { setAreaAddress(base, 1, 10); }, {2, "Not a valid aka number (you can have only 10 akas)\a\n"}},
      {"origin 256", [&] { setAreaOrigin(base, 1, 256); }, {1, "256 is not a valid origin number\a\n"}},
      {"origin area", [&] { setAreaOrigin(base, 256, 1); }, {1, "256 is not a valid area number\a\n"}},
      {"origin undefined", [&] { setAreaOrigin(base, 10, 1); }, {1, "area #10 is not defined\a\n"}},
      {"origin netmail", [&] { setAreaOrigin(base, 0, 1); },
       {1, "you cannot define an origin for a local or netmail area\a\n"}},
      {"create origin netmail", [&] { createArea(base, 5, {"x", "#x", 1, 1, 0}); },
       {1, "you cannot define an origin for a local or netmail area\a\n"}},
      {"create origin 300", [&] { createArea(base, 5, {"x", "X", 1, 1, 300}); },
       {1, "300 is not a valid origin number\a\n"}},
      {"link friend", [&] { linkFriend(base, 1, 256); }, {1, "Not a valid friend number\a\n"}},
      {"link area", [&] { linkFriend(base, 256, 0); }, {1, "Not a valid area number\a\n"}},
      {"unlink area", [&] { unlinkFriend(base, -1, 0); }, {1, "Not a valid area number\a\n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusalOf(c.operation), c.refusal) << c.what;
    // The cases run one after another on the same base, and each is compared with the file as it
    // was before the first, so a stray write shows up at the case that made it.
    EXPECT_EQ(readHostFile("msg/BaseDesc.Vyn"), before) << c.what;
  }
  // No Writing line and no confirmation may appear, which shows that every refusal came before the
  // save.
  EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace msgbase
