// A point's base in a scratch directory for tests of the mail exchange: the
// sample point 2:332/100.7 ("Mario Rossi"), its boss 2:332/100 as friend 0
// with a session password, the inbound "in" and the outbound "out", and the
// areas 0 #NETMAIL, 1 IT.CHAT and 2 LINUX.ITA (echomail linked to the boss),
// 3 UNLINKED (echomail linked to nobody), 4 #LOCAL and 63 #BAD.
#pragma once

#include <string>
#include <vector>

#include "exchange/packet.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/testing/friend_table.h"
#include "msgbase/testing/test_base.h"
#include "platform/testing/scratch_dir.h"

namespace exchange::testing {

inline const msgbase::NetAddress kPoint{2, 332, 100, 7};
inline const msgbase::NetAddress kBoss{2, 332, 100, 0};
inline const char* const kSessionPassword = "SeCrEt99x";  // the packet holds "SeCrEt99"

struct PointOptions {
  bool badArea = true;
  std::string packer;  // empty: raw packets
  uint16_t friendFlags = 0;
  // More echomail areas linked to the boss: 5, 6, ... tagged "ECHO.5", "ECHO.6", ...
  int moreEchoAreas = 0;
};

// Writes the point's base into the current directory and opens it in `base`.
inline void makePoint(msgbase::Base& base, const PointOptions& options = {}) {
  msgbase::NodeConfig node = msgbase::testing::sampleNodeConfig(64);
  node.inboundDir.assign("IN\\");
  node.outboundDir.assign("OUT\\");
  node.logFile.assign("point.log");
  std::vector<msgbase::testing::AreaSpec> areas = {{0, "Netmail", "#NETMAIL"},
                                                   {1, "Italian chat", "IT.CHAT"},
                                                   {2, "Linux", "LINUX.ITA"},
                                                   {3, "Nobody's", "UNLINKED"},
                                                   {4, "Notes", "#LOCAL"}};
  if (options.badArea) areas.push_back({63, "Bad Messages", "#BAD"});
  std::vector<int> linked = {1, 2};
  for (int a = 5; a < 5 + options.moreEchoAreas; ++a) {
    areas.push_back({a, "Echo " + std::to_string(a), "ECHO." + std::to_string(a)});
    linked.push_back(a);
  }
  msgbase::testing::writeSampleBase(node, areas);
  platform::testing::makeHostDir("in");
  platform::testing::makeHostDir("out");
  msgbase::FriendRecord boss = msgbase::testing::definedFriend(kBoss);
  boss.sessionPassword.assign(kSessionPassword);
  boss.packer.assign(options.packer);
  boss.flags |= options.friendFlags;
  msgbase::testing::writeFriendTable({boss});
  msgbase::openBase(base, msgbase::kWholeBase);
  for (int area : linked)
    msgbase::changeAreaRecord(base, area, [](msgbase::AreaRecord& r) { r.setFriendLink(0, true); });
  msgbase::saveAreaTable(base, true);
}

inline PackedMessage echomailFrom(const std::string& tag, const std::string& body, const std::string& msgid = "") {
  PackedMessage m;
  m.origNet = 332;
  m.origNode = 100;
  m.destNet = 332;
  m.destNode = 100;
  m.dateTime = "20 Dec 26  06:25:59";
  m.toName = "All";
  m.fromName = "Luca Bianchi";
  m.subject = "Prova";
  m.text = "AREA:" + tag + "\r" + (msgid.empty() ? "" : "\x01MSGID: " + msgid + "\r") + body +
           " * Origin: Boss (2:332/100)\rSEEN-BY: 332/100\r\x01PATH: 332/100\r";
  return m;
}

inline PackedMessage netmailTo(const std::string& toName, const msgbase::NetAddress& to, const std::string& body) {
  PackedMessage m;
  m.origNet = 332;
  m.origNode = 100;
  m.destNet = to.net;
  m.destNode = to.node;
  m.attributes = msgbase::kAttrPrivate;
  m.dateTime = "20 Dec 26  06:30:00";
  m.toName = toName;
  m.fromName = "Boss Sysop";
  m.subject = "Ciao";
  m.text = "\x01INTL " + std::to_string(to.zone) + ":332/100 2:332/100\r" +
           (to.point ? "\x01TOPT " + std::to_string(to.point) + "\r" : std::string()) + body;
  return m;
}

// A whole packet from `from` to `to`.
inline std::string packetBytes(const std::vector<PackedMessage>& messages, const std::string& password = kSessionPassword,
                               const msgbase::NetAddress& from = kBoss, const msgbase::NetAddress& to = kPoint) {
  PacketHeader h;
  h.orig = from;
  h.dest = to;
  h.year = 2026;
  h.month = 11;
  h.day = 20;
  h.password = password.substr(0, 8);
  std::string bytes(kPacketHeaderSize, '\0');
  encodePacketHeader(h, HeaderStyle::auxNet, reinterpret_cast<uint8_t*>(bytes.data()));
  for (const PackedMessage& m : messages) appendPackedMessage(m, bytes);
  appendPacketEnd(bytes);
  return bytes;
}

// The messages of a packet held in memory; `header` gets its header.
inline std::vector<PackedMessage> readPacket(const std::string& bytes, PacketHeader* header = nullptr) {
  PacketReader reader = memoryPacketReader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  PacketHeader h;
  std::vector<PackedMessage> messages;
  if (!reader.readHeader(h)) return messages;
  if (header) *header = h;
  PackedMessage m;
  while (reader.next(m)) messages.push_back(m);
  return messages;
}

}  // namespace exchange::testing

#include <filesystem>
#include <fstream>

#include "msgbase/message_writer.h"
#include "msgbase/open_area.h"

namespace exchange::testing {

// The messages of an area as they are stored; those that cannot be read are left out.
inline std::vector<msgbase::CompleteMessage> storedMessages(msgbase::Base& base, int area) {
  std::vector<msgbase::CompleteMessage> messages;
  msgbase::Result<msgbase::OpenArea> open = msgbase::OpenArea::open(base, area);
  if (!open) return messages;
  for (int n = 0; n < open->messageCount(); ++n)
    if (msgbase::Result<msgbase::CompleteMessage> m = open->storedMessage(n)) messages.push_back(std::move(m).value());
  return messages;
}

// One message as stored; it must be there.
inline msgbase::CompleteMessage storedMessage(msgbase::Base& base, int area, int message) {
  return msgbase::OpenArea::open(base, area).value().storedMessage(message).value();
}

// Posts a message written at the point, its body from `body` (lines ending
// with LF, as an editor here writes them); its number.
inline int postAtPoint(msgbase::Base& base, int area, const std::string& body, const std::string& subject = "Prova",
                       const std::string& toName = "All", const msgbase::NetAddress& to = {},
                       uint16_t attributes = 0) {
  platform::testing::writeHostFile("body.txt", body);
  msgbase::MessageToWrite m;
  m.area = area;
  m.textFile = "body.txt";
  m.fromName = "Mario Rossi";
  m.toName = toName;
  m.subject = subject;
  m.attributes = attributes;
  m.destination = to;
  m.quiet = true;
  return msgbase::postMessage(base, m);
}

// A crashmail system in `dir` (absolute): its directories and its settings,
// "prefs". It has the address `aka` and one friend, `node`, with the packer
// (empty or "ZIP") and password given; `areaTag` (in msg/itchat) is an area
// of `areaType` ("MSG" or "JAM") exported to that friend, beside NETMAIL and
// BAD (*.MSG); mail for the addresses `routed` covers goes to the friend. Its
// log shows what it did at `logLevel` (1 for little, 6 for everything).
inline void makeCrashmailSystem(const std::string& dir, const std::string& aka, const std::string& node,
                                const std::string& packer, const std::string& password,
                                const std::string& areaType = "MSG", int logLevel = 6,
                                const std::string& areaTag = "IT.CHAT", const std::string& routed = "*:*/*.*") {
  for (const char* d : {"in", "insecure", "out", "pkt", "tmp", "w", "msg/itchat", "msg/bad", "msg/net"})
    std::filesystem::create_directories(dir + "/" + d);
  std::ofstream prefs(dir + "/prefs");
  prefs << "SYSOP \"Sysop\"\nLOGFILE \"" << dir << "/crashmail.log\"\nLOGLEVEL " << logLevel << "\n"
        << "DUPEFILE \"" << dir << "/dupes\" 20000\nDUPEMODE BAD\nDEFAULTZONE 2\n"
        << "INBOUND \"" << dir << "/in\"\nOUTBOUND \"" << dir << "/out\"\nTEMPDIR \"" << dir << "/tmp\"\n"
        << "CREATEPKTDIR \"" << dir << "/tmp\"\nPACKETDIR \"" << dir << "/pkt\"\nMAXPKTSIZE 0\n"
        << "PACKER \"ZIP\" \"/usr/bin/zip -j %a %f\" \"/usr/bin/unzip -j %a\" \"PK\"\n"
        << "AKA " << aka << "\nDOMAIN \"fidonet\"\nNODE " << node << " \"" << packer << "\" \"" << password << "\"\n"
        << "ROUTE \"" << routed << "\" \"" << node << "\" " << aka << "\n"
        << "NETMAIL \"NETMAIL\" " << aka << " MSG \"" << dir << "/msg/net\"\n"
        << "AREA \"BAD\" " << aka << " MSG \"" << dir << "/msg/bad\"\n"
        << "AREA \"" << areaTag << "\" " << aka << " " << areaType << " \"" << dir << "/msg/itchat\"\nEXPORT " << node << "\n";
}

}  // namespace exchange::testing
