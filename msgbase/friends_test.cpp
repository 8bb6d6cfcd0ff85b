/*
 * Tests the friend table through the commands and through the bytes they leave in the file. Tables
 * are either built with setFriend, which also exercises the growth of the file, or written
 * directly with writeFriendTable when a test needs passwords, flags or comments already in place.
 * Results are read back with friendAt, and printed text is compared in full in most places,
 * because the listings' spacing is part of what is checked.
 */
#include "msgbase/friends.h"

#include <gtest/gtest.h>

#include <array>

#include "msgbase/testing/friend_table.h"
#include "msgbase/testing/refusal.h"
#include "msgbase/testing/test_base.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::definedFriend;
using testing::Refusal;
using testing::refusalOf;
using testing::writeFriendTable;

// Adds direct access to the records on disk and the expected form of a gap record to the sample
// base.
class FriendsTest : public testing::SampleBaseTest {
 protected:
  // Goes around readFriend and works out the offset itself, so a wrong offset in the table code is
  // not hidden by being used on both sides. The size check requires record j to be whole.
  FriendRecord friendAt(int j) {
    std::string file = readHostFile("msg/FriendNd.Vyn");
    EXPECT_GE(file.size(), (j + 1) * kFriendRecordSize);
    FriendRecord record;
    record.load(reinterpret_cast<const uint8_t*>(file.data()) + j * kFriendRecordSize);
    return record;
  }
  // A gap record has nothing set but its flag; comparing with it proves that the address and texts
  // are empty too.
  static FriendRecord placeholder() {
    FriendRecord record;
    record.flags = kFriendPlaceholder;
    return record;
  }
};

TEST_F(FriendsTest, AHighNumberFillsTheGapWithPlaceholdersThatStayUnlisted) {
  // The table does not exist yet, so this one call creates it, adds records 0 to 4 with a dot for
  // each, and then writes friend 5.
  setFriend(base, 5, {2, 332, 100, 0}, "PKZIP.EXE", "-aex", std::nullopt);
  EXPECT_EQ(out.text(),
            "Creating MSG\\FriendNd.Vyn...\n"
            "Adding empty entries.....\n"
            "Friend#5 set to 2:332/100.0\n");
  // Records 0 to 5, so 6 * 195 = 1170 bytes.
  EXPECT_EQ(readHostFile("msg/FriendNd.Vyn").size(), 6 * kFriendRecordSize);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(friendAt(j), placeholder()) << j;
  FriendRecord five = friendAt(5);
  EXPECT_EQ(five.address, (NetAddress{2, 332, 100, 0}));
  EXPECT_EQ(five.packer.str(), "PKZIP.EXE");
  EXPECT_EQ(five.packerArgs.str(), "-aex");
  EXPECT_EQ(five.flags, kFriendDefined);

  // A number inside the file replaces its record and adds nothing.
  setFriend(base, 2, {2, 332, 1, 0}, "ARJ.EXE", "a", std::nullopt);
  EXPECT_EQ(readHostFile("msg/FriendNd.Vyn").size(), 6 * kFriendRecordSize);
  EXPECT_EQ(friendAt(2).flags, kFriendDefined);

  // A second capture keeps the messages of the setFriend calls out of the listing.
  testing::CapturedStream listing;
  base.out = listing.stream();
  listFriends(base);
  // Friends 0, 1, 3 and 4 are placeholders and do not appear. The space after each address stays
  // because the "Uses Quorvex" text behind it is empty.
  EXPECT_EQ(listing.text(),
            "   2: 2:332/1.0 \n      Packer: ARJ.EXE a \n      \n"
            "   5: 2:332/100.0 \n      Packer: PKZIP.EXE -aex \n      \n");
}

TEST_F(FriendsTest, APartialRecordAtTheEndIsOverwritten) {
  // 245 bytes: one whole record and 50 bytes of a second. Record 1 must therefore be rewritten
  // from offset 195, and friend 3 ends the file at 4 * 195 = 780 bytes.
  writeHostFile("msg/FriendNd.Vyn", std::string(kFriendRecordSize + 50, 'x'));
  setFriend(base, 3, {1, 2, 3, 4}, "P.EXE", "", std::nullopt);
  EXPECT_EQ(readHostFile("msg/FriendNd.Vyn").size(), 4 * kFriendRecordSize);
  EXPECT_EQ(friendAt(1).flags, kFriendPlaceholder);
  EXPECT_EQ(friendAt(3).address, (NetAddress{1, 2, 3, 4}));
}

// Case matters here, unlike in the mailer words of the configuration: "crash" is accepted but sets
// no flavour bit.
TEST_F(FriendsTest, TheFlavourIsTheCapitalFirstLetter) {
  struct Case {
    std::optional<std::string_view> flavour;
    uint16_t flags;
  } cases[] = {
      {"Crash", kFriendDefined | kFriendCrashMail},
      {"crash", kFriendDefined},
      {"Hold", kFriendDefined | kFriendHoldMail},
      {"H", kFriendDefined | kFriendHoldMail},
      {"", kFriendDefined},
      {std::nullopt, kFriendDefined},
  };
  for (const Case& c : cases) {
    // Redefines the same friend each time, so a bit left over from the case before would show:
    // "crash" follows "Crash" and must end without the crash bit.
    setFriend(base, 0, {2, 332, 100, 0}, "PKZIP.EXE", "", c.flavour);
    EXPECT_EQ(friendAt(0).flags, c.flags) << c.flavour.value_or("(none)");
  }
}

TEST_F(FriendsTest, RedefiningAFriendClearsItsAreafixAccess) {
  setFriend(base, 0, {2, 332, 100, 0}, "PKZIP.EXE", "-aex", std::nullopt);
  setFriendAreafix(base, 0, "SECRET", 7);
  EXPECT_EQ(friendAt(0).areafixPassword.str(), "SECRET");
  EXPECT_EQ(friendAt(0).areafixLevel, 7);
  // Searched for rather than compared whole, as the output also holds the lines of setFriend. The
  // spelling "passowrd" is that of the program's message and has to match it.
  EXPECT_NE(out.text().find("Now 2:332/100.0 is enable to Areafix with level 7 and passowrd ********\n"),
            std::string::npos);
  EXPECT_EQ(out.text().find("SECRET"), std::string::npos);

  // Even the same arguments clear the access, because setFriend replaces the whole record.
  setFriend(base, 0, {2, 332, 100, 0}, "PKZIP.EXE", "-aex", std::nullopt);
  EXPECT_TRUE(friendAt(0).areafixPassword.empty());
  EXPECT_EQ(friendAt(0).areafixLevel, 0);
}

TEST_F(FriendsTest, RefusalsChangeNothing) {
  std::string bad = "Name too long to be an executable program: complete path is not needed\a\n";
  // The same bad number gives exit code 1 here and 2 from setFriendAreafix further down.
  EXPECT_EQ(refusalOf([&] { setFriend(base, 256, {}, "P.EXE", "", std::nullopt); }),
            (Refusal{1, "Not a valid friend number\a\n"}));
  EXPECT_EQ(refusalOf([&] { setFriend(base, -1, {}, "P.EXE", "", std::nullopt); }),
            (Refusal{1, "Not a valid friend number\a\n"}));
  // "THIRTEEN.CHAR" has 13 characters, one more than the packer may have; the 40 of the next case
  // are one too many for the parameters.
  EXPECT_EQ(refusalOf([&] { setFriend(base, 1, {}, "THIRTEEN.CHAR", "", std::nullopt); }), (Refusal{2, bad}));
  EXPECT_EQ(refusalOf([&] { setFriend(base, 1, {}, "P.EXE", std::string(40, 'a'), std::nullopt); }),
            (Refusal{2, "Too many parameters\a\n"}));
  // Holds only while setFriend checks its arguments before creating the file.
  EXPECT_FALSE(platform::fileExists("MSG\\FriendNd.Vyn"));

  // Areafix access needs a defined friend: no file, a placeholder, a record
  // beyond the file.
  std::string undefined = "Friend#1 is not defined; please run QUORVEX SETFRIEND\a\n";
  EXPECT_EQ(refusalOf([&] { setFriendAreafix(base, 1, "PW", 1); }), (Refusal{2, undefined}));
  // Friend 0 is defined and friend 1 is a placeholder, so the same call is now refused because of
  // the flags and no longer for want of a file. Friend 4 lies past the two records.
  writeFriendTable({definedFriend({2, 332, 100, 0}), placeholder()});
  std::string before = readHostFile("msg/FriendNd.Vyn");
  EXPECT_EQ(refusalOf([&] { setFriendAreafix(base, 1, "PW", 1); }), (Refusal{2, undefined}));
  EXPECT_EQ(refusalOf([&] { setFriendAreafix(base, 4, "PW", 1); }),
            (Refusal{2, "Friend#4 is not defined; please run QUORVEX SETFRIEND\a\n"}));
  EXPECT_EQ(refusalOf([&] { setFriendAreafix(base, 256, "PW", 1); }), (Refusal{2, "Not a valid friend number\a\n"}));
  // Friend 0 is defined, so the length of 25 is the sole reason for this refusal.
  EXPECT_EQ(refusalOf([&] { setFriendAreafix(base, 0, std::string(25, 'p'), 1); }),
            (Refusal{2, "Areafix password too long (at most 24 characters)\a\n"}));
  EXPECT_EQ(readHostFile("msg/FriendNd.Vyn"), before);
}

TEST_F(FriendsTest, TheListingShowsWhetherPasswordsAreSetButNeverThem) {
  // One friend with each field of the listing filled and one with nearly nothing, to show which
  // parts vanish when empty and which leave their spaces behind.
  FriendRecord full = definedFriend({2, 332, 100, 0});
  full.flags |= kFriendUsesQuorvex;
  full.packer.assign("PKZIP.EXE");
  full.packerArgs.assign("-aex");
  full.sessionPassword.assign("SESSION");
  full.areafixPassword.assign("AREAFIX");
  full.areafixLevel = 10;
  full.comment.assign("My boss");
  FriendRecord bare = definedFriend({2, 332, 1, 0});
  bare.areafixLevel = 3;  // a level without a password
  writeFriendTable({full, placeholder(), bare});
  listFriends(base);
  // The two spaces before the stars come from the text and from the format. For the bare friend
  // the three after "Packer:" are what is left of a format with four empty strings.
  EXPECT_EQ(out.text(),
            "   0: 2:332/100.0 Uses Quorvex\n"
            "      Packer: PKZIP.EXE -aex, passworded with  ********\n"
            "      Areafix level: 10 (Password ********)\n"
            "      My boss\n"
            "   2: 2:332/1.0 \n"
            "      Packer:   \n"
            "      Areafix level: 3 (Password )\n"
            "      \n");
}

TEST_F(FriendsTest, WithoutAFriendFileTheListingSaysSo) {
  // The sample base comes without a friend table, and listing must cope with that instead of
  // failing.
  listFriends(base);
  EXPECT_EQ(out.text(), "No friend defined: run QUORVEX SETFRIEND\n");
}

TEST_F(FriendsTest, LinksNameTheFriendsOfEveryDefinedArea) {
  writeFriendTable({definedFriend({2, 332, 100, 0}), definedFriend({2, 332, 1, 0}), definedFriend({1, 2, 3, 4})});
  // Area 1 is changed twice, and both friends must appear, so setting one link has to keep the
  // other.
  changeAreaRecord(base, 1, [&](AreaRecord& r) { r.setFriendLink(0, true); });
  changeAreaRecord(base, 1, [&](AreaRecord& r) { r.setFriendLink(2, true); });
  changeAreaRecord(base, 2, [&](AreaRecord& r) { r.setFriendLink(9, true); });  // the table has only three records
  changeAreaRecord(base, 10, [&](AreaRecord& r) { r.setFriendLink(1, true); });  // an area without a tag is not listed
  listFriendLinks(base);
  // An area without links still gets its line, with the tag padded to 30 characters. Area 10 is
  // missing although it has a link, because its tag is empty.
  EXPECT_EQ(out.text(),
            "    0: #NETMAIL                       \n"
            "    1: IT.CHAT                        2:332/100.0 1:2/3.4 \n"
            "    2: LINUX.ITA                      UNKNOWN NODE 9! \n"
            "    3: #NOTES                         \n"
            "   63: #BAD                           \n");
}

}  // namespace
}  // namespace msgbase
