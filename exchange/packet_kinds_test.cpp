// Packets of every header kind still in use, imported or set aside by their
// header: type 2+ in both point styles, type 2.2 with domains, and plain
// type 2, which names a point by its fake net.
#include <gtest/gtest.h>

#include <cstring>

#include "exchange/testing/exchange_point.h"
#include "exchange/import.h"
#include "platform/le_bytes.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using msgbase::NetAddress;
using platform::storeI16;

// In this net the node number is the point number: node 7 stands for the station under test, node
// 8 for some other point.
constexpr int16_t kFakeNet = 32001;
const NetAddress kOtherPoint{2, 332, 100, 9};  // friend 1, a point of the same boss

// The first two are both type 2+ and differ only in how a point gives its net.
enum class Kind { fsc0039, fsc0048, type22, type2 };

// A header written field by field at its offsets, as the other programs write them.
std::string headerBytes(Kind kind, const NetAddress& from, const NetAddress& to, const char* destDomain = "fidonet") {
  // Starts as zeros, so a field that a kind does not write reads as 0 or as empty text.
  uint8_t h[kPacketHeaderSize] = {};
  storeI16(h + 0, from.node);
  storeI16(h + 2, to.node);
  storeI16(h + 18, 2);
  storeI16(h + 20, from.net);
  storeI16(h + 22, to.net);
  // Eight characters fill the field, so the decoder must do without a closing zero.
  std::memcpy(h + 26, "SeCrEt99", 8);
  storeI16(h + 34, from.zone);
  storeI16(h + 36, to.zone);
  switch (kind) {
    case Kind::fsc0039:
    case Kind::fsc0048:
      storeI16(h + 4, 2026);
      // The byte-swapped copy of the word at 44; without the pair agreeing, the header would be
      // read as plain type 2 and its points ignored.
      storeI16(h + 40, 0x0100);
      storeI16(h + 44, 0x0001);
      storeI16(h + 46, from.zone);
      storeI16(h + 48, to.zone);
      storeI16(h + 50, from.point);
      storeI16(h + 52, to.point);
      // Only a point hides its net: for kOtherPoint, offset 20 gets -1 and offset 38 gets 332. A
      // sender without a point would be written as in the other style.
      if (kind == Kind::fsc0048 && from.point != 0) {
        storeI16(h + 20, -1);
        storeI16(h + 38, from.net);
      }
      break;
    case Kind::type22:
      // Points go where the other kinds have the year and month.
      storeI16(h + 4, from.point);
      storeI16(h + 6, to.point);
      // The 2 in the baud field is what makes the decoder choose type 2.2.
      storeI16(h + 16, 2);
      std::memcpy(h + 38, "fidonet", 7);
      // strncpy pads a short name with zeros and adds none to one of eight letters, such as
      // "othernet", so the full field is tried too.
      std::strncpy(reinterpret_cast<char*>(h + 46), destDomain, 8);
      break;
    case Kind::type2:
      storeI16(h + 4, 2026);
      // Any value but 2 will do here; 2 would turn this into a type-2.2 header.
      storeI16(h + 16, 9600);
      break;
  }
  // The length is given because the header is full of zero bytes, at which a plain C string would
  // end.
  return std::string(reinterpret_cast<const char*>(h), sizeof h);
}

// Runs a whole import for each row, with a station set up afresh and a single packet holding one
// netmail. A row without a refusal must import that message; the others must set the packet aside
// and give the stated reason.
TEST(PacketKinds, EachHeaderIsImportedOrSetAsideByWhereItSaysItGoes) {
  struct Case {
    const char* what;
    Kind kind;
    NetAddress from, to;
    // Reaches the packet only for type 2.2; the other kinds do not use it.
    const char* destDomain;
    // Looked for as a part of the output, so a row may give just the telling words.
    const char* refusal;  // nullptr: imported
  } cases[] = {
      {"2+ origPoint style from the boss", Kind::fsc0039, kBoss, kPoint, "", nullptr},
      {"2+ auxNet style from a point", Kind::fsc0048, kOtherPoint, kPoint, "", nullptr},
      {"2+ origPoint style from a point", Kind::fsc0039, kOtherPoint, kPoint, "", nullptr},
      {"2.2 with our domain", Kind::type22, kBoss, kPoint, "fidonet", nullptr},
      {"2.2 with the domain in capitals", Kind::type22, kBoss, kPoint, "FIDONET", nullptr},
      {"2.2 from a point", Kind::type22, kOtherPoint, kPoint, "fidonet", nullptr},
      {"2 to the fake net", Kind::type2, kBoss, {2, kFakeNet, 7, 0}, "", nullptr},
      {"2 to the fake net without zones", Kind::type2, {0, 332, 100, 0}, {0, kFakeNet, 7, 0}, "", nullptr},
      {"2 to the boss's own address", Kind::type2, kBoss, {2, 332, 100, 0}, "",
       "it is addressed to 2:332/100, not to us"},
      {"2 to another point of the fake net", Kind::type2, kBoss, {2, kFakeNet, 8, 0}, "", "not to us"},
      {"2+ to another point", Kind::fsc0039, kBoss, {2, 332, 100, 8}, "", "it is addressed to 2:332/100.8, not to us"},
      {"2.2 of another network", Kind::type22, kBoss, kPoint, "othernet", "not to us"},
      {"2.2 from a system that is no friend", Kind::type22, {2, 332, 200, 0}, kPoint, "fidonet",
       "it comes from 2:332/200, which is not a friend"},
  };
  for (const Case& c : cases) {
    // A new directory for each row keeps the packets and messages of one out of the next, so the
    // counts below hold for every row.
    platform::testing::ScratchDir scratch;
    {
      // The setup has its own base and block, so the import starts from a fresh base and has to
      // read the configuration and friends from disk.
      msgbase::Base base;
      makePoint(base);
      // Must be set before the configuration is saved, or the rows addressed to the fake net would
      // not find it.
      base.node.fakeNet = kFakeNet;
      saveNodeConfig(base, true);
      msgbase::FriendRecord boss = msgbase::testing::definedFriend(kBoss);
      boss.sessionPassword.assign(kSessionPassword);
      msgbase::FriendRecord other = msgbase::testing::definedFriend(kOtherPoint);
      other.sessionPassword.assign(kSessionPassword);
      // The order gives the friends their numbers: the boss is 0, the other point 1. The sender
      // 2:332/200 is left out on purpose for the last row.
      msgbase::testing::writeFriendTable({boss, other});
      msgbase::closeAreaTable(base);
    }
    // Netmail as the sender's tosser addresses it: the point by its fake net in a header without points.
    const bool fakeNet = c.to.net == kFakeNet;
    PackedMessage netmail = netmailTo("Mario Rossi", fakeNet ? NetAddress{2, kFakeNet, 7, 0} : kPoint, "Ciao\r");
    std::string packet = headerBytes(c.kind, c.from, c.to, c.destDomain);
    appendPackedMessage(netmail, packet);
    appendPacketEnd(packet);
    platform::testing::writeHostFile("in/0000abcd.pkt", packet);

    msgbase::testing::CapturedStream err;
    msgbase::Base run;
    // Both streams are captured together, so a failing row can print all that the import said.
    run.out = run.err = err.stream();
    msgbase::openBase(run, msgbase::kWholeBase);
    const ImportSummary s = importMail(run, {});
    msgbase::closeAreaTable(run);
    if (c.refusal) {
      EXPECT_EQ(s.aside, 1) << c.what;
      // A refused packet must add no message at all, not just be counted as set aside.
      EXPECT_EQ(s.messages, 0) << c.what;
      EXPECT_NE(err.text().find(c.refusal), std::string::npos) << c.what << "\n" << err.text();
    } else {
      // Comparing the whole summary also rules out a duplicate, a bad message or a second area.
      EXPECT_EQ(importSummaryText(s), "areas 1, messages in 1, dupes 0, bad 0, packets 1, aside 0")
          << c.what << "\n" << err.text();
    }
  }
}

}  // namespace
}  // namespace exchange
