/*
 * Tests adding, deleting and listing routing rules against a real rule file in a scratch base.
 * Rules enter through addRoute or as raw bytes written straight to msg/Route.Vyn. The results are
 * then checked in the stored records, in the text sent to base.out and in the exit that a refused
 * call ends with. A rule carries no number of its own, only its position in the file, so a
 * deletion shifts the rules behind it. Several tests also check that no MSG\Route.Vy2 is left once
 * a deletion is over.
 */
#include "msgbase/routes.h"

#include <gtest/gtest.h>

#include "msgbase/friends.h"
#include "msgbase/testing/friend_table.h"
#include "msgbase/testing/refusal.h"
#include "msgbase/testing/test_base.h"
#include "platform/testing/file_faults.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::Refusal;
using testing::refusalOf;

class RoutesTest : public testing::SampleBaseTest {
 protected:
  // A friend's number is its position in `addresses`, counted from 0; the rules refer to friends
  // by that number.
  void writeFriends(const std::vector<NetAddress>& addresses) {
    std::vector<FriendRecord> records;
    for (const NetAddress& address : addresses) records.push_back(testing::definedFriend(address));
    testing::writeFriendTable(records);
  }
  std::vector<RouteRule> rules() {
    std::string bytes = readHostFile("msg/Route.Vyn");
    std::vector<RouteRule> all(bytes.size() / kRouteRuleSize);
    for (size_t k = 0; k < all.size(); ++k) all[k].load(reinterpret_cast<const uint8_t*>(bytes.data()) + 10 * k);
    return all;
  }
  // base.out goes back to the fixture's stream before `captured` is destroyed, so that it does not
  // outlive the stream it points to.
  std::string listing() {
    testing::CapturedStream captured;
    base.out = captured.stream();
    listRoutes(base);
    base.out = out.stream();
    return captured.text();
  }
  // The braces give kind, friend number and address, whereas addRoute takes friend number, address
  // and kind.
  const RouteRule kNet{kRouteNet, 0, {2, 331, 0, 0}};
  const RouteRule kZone{kRouteZone, 1, {1, 0, 0, 0}};
  const RouteRule kPoint{kRoutePoint, 1, {2, 332, 100, 7}};
};

TEST_F(RoutesTest, DeletingARuleRenumbersTheRulesAfterIt) {
  for (const RouteRule& rule : {kNet, kZone, kPoint}) addRoute(base, rule.friendNumber, rule.address, rule.kind);
  EXPECT_EQ(out.text(), "Rule added.\nRule added.\nRule added.\n");
  // The record is kind 3, friend 0, then zone, net, node and point as 16-bit little-endian
  // numbers: 4B 01 is 0x014B, net 331. The length is passed because the literal holds zero bytes.
  EXPECT_EQ(readHostFile("msg/Route.Vyn").substr(0, 10), std::string("\x03\x00\x02\x00\x4B\x01\x00\x00\x00\x00", 10));

  // With the net rule gone, zone is rule 0 and point is rule 1, so the next call removes point.
  // Deleting the last rule removes the file itself instead of leaving an empty one.
  deleteRoute(base, 0);
  EXPECT_EQ(rules(), (std::vector<RouteRule>{kZone, kPoint}));
  EXPECT_FALSE(platform::fileExists("MSG\\Route.Vy2"));
  deleteRoute(base, 1);
  EXPECT_EQ(rules(), (std::vector<RouteRule>{kZone}));
  deleteRoute(base, 0);
  EXPECT_FALSE(platform::fileExists("MSG\\Route.Vyn"));
  EXPECT_FALSE(platform::fileExists("MSG\\Route.Vy2"));
  // The three confirmations checked above, 12 characters each, take up the first 36.
  EXPECT_EQ(out.text().substr(36),
            "OK: rule deleted - other rules may have been renumbered\n"
            "OK: rule deleted - other rules may have been renumbered\n"
            "No more route defined\n");
}

TEST_F(RoutesTest, ARuleThatDoesNotExistChangesNothing) {
  for (const RouteRule& rule : {kNet, kZone, kPoint}) addRoute(base, rule.friendNumber, rule.address, rule.kind);
  std::string before = readHostFile("msg/Route.Vyn");
  testing::CapturedStream captured;
  base.out = captured.stream();
  // With three rules the valid numbers are 0 to 2, so 3 is the first past the end. 70000 would
  // turn into 4464 if narrowed to 16 bits; the message must show it as given.
  for (int n : {3, 5, -1, 70000}) deleteRoute(base, n);
  EXPECT_EQ(captured.text(),
            "Rule#3 does not exist - run QUORVEX LISTROUTE\n"
            "Rule#5 does not exist - run QUORVEX LISTROUTE\n"
            "Rule#-1 does not exist - run QUORVEX LISTROUTE\n"
            "Rule#70000 does not exist - run QUORVEX LISTROUTE\n");
  EXPECT_EQ(readHostFile("msg/Route.Vyn"), before);
  EXPECT_FALSE(platform::fileExists("MSG\\Route.Vy2"));
}

TEST_F(RoutesTest, RefusalsAreFatal) {
  EXPECT_EQ(refusalOf([&] { deleteRoute(base, 0); }), (Refusal{1, "No route rule exist!\a\n"}));
  EXPECT_EQ(refusalOf([&] { listRoutes(base); }),
            (Refusal{1, "Route hasn't any sense without friends! Please run QUORVEX SETFRIEND\a\n"}));
  // The friend number takes one byte in a stored rule, so 256 is the first value that does not
  // fit.
  EXPECT_EQ(refusalOf([&] { addRoute(base, 256, {}, kRouteAll); }), (Refusal{1, "Not a valid friend number\a\n"}));
  EXPECT_FALSE(platform::fileExists("MSG\\Route.Vyn"));
}

TEST_F(RoutesTest, AFailedRemovalOfTheLastRuleIsRefused) {
  addRoute(base, kNet.friendNumber, kNet.address, kNet.kind);
  const std::string before = readHostFile("msg/Route.Vyn");
  {
    // The block ends the life of `faults` before the file checks that follow it.
    platform::testing::FileFaults faults(platform::testing::FaultPlan::failing(platform::FileOperation::remove, 2));
    EXPECT_EQ(refusalOf([&] { deleteRoute(base, 0); }),
              (Refusal{1, "I cannot remove " + routeFileName(base) + "\a\n"}));
  }
  // A deletion that cannot finish must leave the rule as it was, byte for byte.
  EXPECT_EQ(readHostFile("msg/Route.Vyn"), before);
  EXPECT_FALSE(platform::fileExists("MSG\\Route.Vy2"));
}

TEST_F(RoutesTest, TheListingShowsEveryKind) {
  writeFriends({{2, 332, 100, 0}, {2, 332, 1, 0}});
  std::string raw;
  // Packs records by hand, so that the file can hold kind 2 and friend 9 whatever addRoute
  // accepts.
  auto add = [&](RouteRule rule) {
    std::string bytes(kRouteRuleSize, '\0');
    rule.store(reinterpret_cast<uint8_t*>(bytes.data()));
    raw += bytes;
  };
  add({kRouteAll, 0, {}});
  add(kZone);
  add(kNet);
  add({kRouteHub, 0, {2, 332, 300, 0}});
  add({kRouteNode, 1, {2, 332, 301, 0}});
  add(kPoint);
  add({2, 0, {}});                     // a kind without meaning
  add({kRouteAll, 9, {}});             // a friend without a record
  writeHostFile("msg/Route.Vyn", raw);
  // Only the address parts that a kind uses are shown, such as the zone alone or zone:net. A rule
  // with an unknown kind or friend still gets its line, so the numbers remain file positions.
  EXPECT_EQ(listing(),
            "    0 ROUTE VIA 0 [2:332/100.0] ALL\n"
            "    1 ROUTE VIA 1 [2:332/1.0] ZONE 1\n"
            "    2 ROUTE VIA 0 [2:332/100.0] NET 2:331\n"
            "    3 ROUTE VIA 0 [2:332/100.0] HUB 2:332/300\n"
            "    4 ROUTE VIA 1 [2:332/1.0] NODE 2:332/301\n"
            "    5 ROUTE VIA 1 [2:332/1.0] POINT 2:332/100.7\n"
            "    6 ROUTE VIA 0 [2:332/100.0] ??????????????????\n"
            "    7 ROUTE VIA 9 [UNKNOWN NODE] ALL\n");
}

// The address alone picks the role: point 7 gives a point, node 0 a host, 2:332/100.0 a normal
// BBS. In the first case the boss is the same address with point 0, found as friend#2; friend#1
// shares the node but is point 3.
TEST_F(RoutesTest, WithoutRulesTheDefaultRoutingFollowsTheRoleOfAka0) {
  const std::string intro = "No special route is specified.\nConsidering your role of ";
  struct Case {
    NetAddress self;
    std::vector<NetAddress> friends;
    std::string explanation;
  } cases[] = {
      {{2, 332, 100, 7},
       {{2, 332, 1, 0}, {2, 332, 100, 3}, {2, 332, 100, 0}},
       "point, all your mail will be routed via your boss\n2:332/100.0, friend#2"},
      {{2, 332, 100, 7},
       {{2, 332, 1, 0}},
       "point, all your mail will be routed via your boss\n"
       "but your boss isn't between your friends! set it, or choose a special route!\n\a"},
      {{2, 332, 0, 0},
       {},
       "host, all mail for your subnodes will be sent\ndirectly; mail for other nets will be routed via their "
       "hosts.\nBe sure that all them are between your friends\n"},
      {{2, 332, 100, 0},
       {},
       "normal BBS, all mail for your points will be\nheld, and all other mail will be routed via your host.\n"
       "Be sure that your host and your points are between your friends!\n"},
  };
  // No rule file is written here, which keeps listRoutes on the default text. An empty friend
  // table is enough for it to run.
  for (const Case& c : cases) {
    base.node.akas[0].address = c.self;
    writeFriends(c.friends);
    EXPECT_EQ(listing(), intro + c.explanation) << formatAddress(c.self);
  }
}

}  // namespace
}  // namespace msgbase
