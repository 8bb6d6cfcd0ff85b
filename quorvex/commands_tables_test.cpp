/*
 * Runs the commands that keep the routing, friend and origin tables and checks both the bytes left
 * on disk and the text printed. An accepted command returns 0, while a refused one ends with an
 * exit code and a message that refusalOf collects. Within a test, later expectations build on the
 * files and output of earlier commands, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "msgbase/friends.h"
#include "msgbase/routes.h"
#include "msgbase/testing/refusal.h"
#include "msgbase/testing/test_base.h"
#include "quorvex/command.h"
#include "quorvex/command_line_fixture.h"

namespace quorvex {
namespace {

using msgbase::testing::Refusal;
using msgbase::testing::refusalOf;
using platform::testing::readHostFile;

using TableCommandLineTest = testing::CommandLineTest;

// Kind words match in any case. Each takes as many numbers as its address is deep: all none, zone
// one, net two, hub three, node and point four; the unused fields are stored as 0.
TEST_F(TableCommandLineTest, RouteKindsAreWordsWithTheFieldsTheyUse) {
  struct Case {
    Arguments words;
    msgbase::RouteRule rule;
  } cases[] = {
      {{"addroute", "1", "all"}, {msgbase::kRouteAll, 1, {}}},
      {{"addroute", "1", "Zone", "3"}, {msgbase::kRouteZone, 1, {3, 0, 0, 0}}},
      {{"addroute", "2", "NET", "2", "331"}, {msgbase::kRouteNet, 2, {2, 331, 0, 0}}},
      {{"addroute", "2", "hub", "2", "332", "300"}, {msgbase::kRouteHub, 2, {2, 332, 300, 0}}},
      {{"addroute", "2", "node", "2", "332", "301", "9"}, {msgbase::kRouteNode, 2, {2, 332, 301, 9}}},
      {{"addroute", "0", "point", "2", "332", "100", "7"}, {msgbase::kRoutePoint, 0, {2, 332, 100, 7}}},
  };
  // The file has to be the stored rules back to back, in the order they were added.
  std::string expected;
  for (const Case& c : cases) {
    ASSERT_EQ(run(c.words), 0) << c.words[2];
    std::string bytes(msgbase::kRouteRuleSize, '\0');
    c.rule.store(reinterpret_cast<uint8_t*>(bytes.data()));
    expected += bytes;
  }
  EXPECT_EQ(readHostFile("msg/Route.Vyn"), expected);

  std::string usage = "usage: quorvex addroute FRIEND KIND [ZONE [NET [NODE [POINT]]]]\n";
  // Three ways to be refused: a zone without its number, a point with three of its four numbers,
  // and an unknown kind.
  for (const Arguments& words : {Arguments{"addroute", "1", "zone"}, Arguments{"addroute", "1", "point", "2", "3", "4"},
                                 Arguments{"addroute", "1", "region", "2"}})
    EXPECT_EQ(refusalOf([&] { run(words); }), (Refusal{1, usage})) << words[2];
  EXPECT_EQ(readHostFile("msg/Route.Vyn"), expected);

  // Deleting rule -1 returns 0 but removes nothing; deleting rule 0 takes out the first, so the
  // other five move up one record.
  EXPECT_EQ(run({"delroute", "-1"}), 0);
  EXPECT_EQ(run({"DelRoute", "0"}), 0);
  EXPECT_EQ(readHostFile("msg/Route.Vyn"), expected.substr(msgbase::kRouteRuleSize));
}

TEST_F(TableCommandLineTest, FriendsAndOriginsFromTheCommandLine) {
  EXPECT_EQ(run({"setfriend", "1", "2", "332", "100", "0", "PKZIP.EXE", "", "Hold"}), 0);
  EXPECT_EQ(run({"setareafix", "1", "SECRET", "300"}), 0);  // the level keeps its low eight bits
  EXPECT_EQ(run({"SETORIGIN", "7", "Seven"}), 0);
  EXPECT_EQ(run({"listfriends"}), 0);
  EXPECT_EQ(run({"listorigins"}), 0);
  EXPECT_EQ(out.text(),
            "Creating MSG\\FriendNd.Vyn...\n"
            "Adding empty entries.\n"
            "Friend#1 set to 2:332/100.0\n"
            "Now 2:332/100.0 is enable to Areafix with level 44 and passowrd ********\n"
            "Origin#7 set to \"Seven\"\n"
            "   1: 2:332/100.0 \n"
            "      Packer: PKZIP.EXE  \n"
            "      Areafix level: 44 (Password ********)\n"
            "      \n"
            "Origins:\n"
            "  0 : **** INSTALLING QUORVEX ****\n"
            "  1 : Be smart, install Quorvex\n"
            "  7 : Seven\n");
  std::string friends = readHostFile("msg/FriendNd.Vyn");
  msgbase::FriendRecord record;
  // Records have a fixed size and count from friend 0, so friend 1 starts one record size into the
  // file.
  record.load(reinterpret_cast<const uint8_t*>(friends.data()) + msgbase::kFriendRecordSize);
  EXPECT_EQ(record.flags, msgbase::kFriendDefined | msgbase::kFriendHoldMail);
  EXPECT_EQ(record.areafixPassword.str(), "SECRET");
  EXPECT_EQ(refusalOf([&] { run({"setfriend", "1", "2", "332", "100", "0", "PKZIP.EXE"}); }),
            (Refusal{1, "usage: quorvex setfriend FRIEND ZONE NET NODE POINT PACKER \"PARAMETERS\" [FLAVOUR]\n"}));
}

TEST_F(TableCommandLineTest, TheSessionPasswordIsStoredButOnlyShownMasked) {
  // The log is set up first so that the search for the password in it, further down, has something
  // to look through.
  ASSERT_EQ(run({"setlogfile", "point.log"}), 0);
  ASSERT_EQ(run({"setfriend", "0", "2", "332", "100", "0", "PKZIP.EXE", "-aex"}), 0);
  const std::string before = readHostFile("msg/FriendNd.Vyn");
  // This password has 25 characters, one more than the field takes; neither refusal may change the
  // file.
  EXPECT_EQ(refusalOf([&] { run({"setsession", "0", "TWENTY-FIVE-CHARACTERS-XX"}); }),
            (Refusal{2, "Session password too long (at most 24 characters)\a\n"}));
  EXPECT_EQ(refusalOf([&] { run({"setsession", "3", "PW"}); }),
            (Refusal{2, "Friend#3 is not defined; please run QUORVEX SETFRIEND\a\n"}));
  EXPECT_EQ(readHostFile("msg/FriendNd.Vyn"), before);

  EXPECT_EQ(run({"SetSession", "0", "8CHARS$`"}), 0);
  EXPECT_EQ(run({"listfriends"}), 0);
  const std::string friends = readHostFile("msg/FriendNd.Vyn");
  msgbase::FriendRecord record;
  record.load(reinterpret_cast<const uint8_t*>(friends.data()));
  EXPECT_EQ(record.sessionPassword.str(), "8CHARS$`");
  // In the raw record the eight characters start at byte 61 and a zero byte follows; the explicit
  // length 9 keeps that zero in the expected string.
  EXPECT_EQ(friends.substr(61, 9), std::string("8CHARS$`\0", 9));
  EXPECT_EQ(out.text().find("8CHARS"), std::string::npos) << out.text();
  EXPECT_NE(out.text().find("Friend#0 (2:332/100.0) has session password ********\n"), std::string::npos);
  EXPECT_NE(out.text().find("passworded with  ********"), std::string::npos);
  const std::string log = readHostFile("point.log");
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find("8CHARS"), std::string::npos) << log;

  EXPECT_EQ(run({"setsession", "0", ""}), 0);
  EXPECT_NE(out.text().find("Friend#0 (2:332/100.0) has no session password\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvex
