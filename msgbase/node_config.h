// The node configuration, "NodeInfo.Cfg": one binary record of 1293 bytes, no
// header, little-endian, text fields zero-terminated in fixed widths. Bytes
// after a terminator are kept and written back as they stand.
//
//  off  size  field
//    0   280  akas           10 address entries of 28 bytes; entry 0 is the main address
//  280     2  fakeNet        int16, 0 = none
//  282    64  logFile        empty = no log
//  346     1  logLevel       int8: a line of level n is logged when n <= logLevel
//  347     1  logStyle       0 "Bink/Opus", other "FroDo/D'B"
//  348    64  baseDir        upper case, ends in a backslash; prefixes every base file
//  412     2  areaCount      uint16: 64, 256, 1024, 4096 or 32768
//  414   280  users          8 names of 35 bytes; empty = unused slot; user 0 owns the station
//  694    64  inboundDir
//  758    64  outboundDir
//  822    64  packerDir
//  886    64  tempDir
//  950     1  removeFlags    message-formatting options (kRemove... below)
//  951    13  packerProgram  with ".EXE" or ".COM", no path
//  964    40  packerArgs
// 1004    64  attachDir
// 1068     1  attachMailer   0 "Vyn!", 1 "FrontDoor/D'Bridge", 2 "Binkley/TrapDoor"
// 1069     1  attachPacking  0 "Dynamic Packing", 1 "Static Packing"
// 1070    20  tearline       empty = the standard tearline
// 1090    64  receiptFile
// 1154    35  ghostwriter    empty = "Quorvex GhostWriter"
// 1189     1  gatewayFlags   bit 0 UUCP gateway defined, bit 1 ghostwriter for Internet mail
// 1190     6  gatewayOut     zone, net, node (int16 each)
// 1196     6  gatewayIn      zone, net, node
// 1202    38  reserved       kept as read
// 1240    13  auxProgram
// 1253    40  auxArgs
#pragma once

#include <array>
#include <cstdint>

#include "msgbase/net_address.h"
#include "platform/fixed_text.h"

namespace msgbase {

constexpr size_t kNodeConfigSize = 1293;
constexpr int kAkaCount = 10;
constexpr int kUserCount = 8;
constexpr size_t kUserNameField = 35;  // at most 34 characters

// removeFlags bits.
constexpr uint8_t kRemoveKludges = 0x01;
constexpr uint8_t kRemoveRe = 0x02;
constexpr uint8_t kRemove4dInfo = 0x04;
constexpr uint8_t kRemoveRobotRequests = 0x08;
constexpr uint8_t kRemoveRobotAnswers = 0x10;
constexpr uint8_t kNoReplyKludge = 0x20;
constexpr uint8_t kMsgid4d = 0x40;

// gatewayFlags bits.
constexpr uint8_t kGatewayDefined = 0x01;
constexpr uint8_t kGhostwriterForInternet = 0x02;

using GatewayAddress = std::array<int16_t, 3>;  // zone, net, node

struct NodeConfig {
  std::array<AddressEntry, kAkaCount> akas{};
  int16_t fakeNet = 0;
  platform::FixedText<64> logFile;
  int8_t logLevel = 0;
  uint8_t logStyle = 0;
  platform::FixedText<64> baseDir;
  uint16_t areaCount = 0;
  std::array<platform::FixedText<kUserNameField>, kUserCount> users{};
  platform::FixedText<64> inboundDir;
  platform::FixedText<64> outboundDir;
  platform::FixedText<64> packerDir;
  platform::FixedText<64> tempDir;
  uint8_t removeFlags = 0;
  platform::FixedText<13> packerProgram;
  platform::FixedText<40> packerArgs;
  platform::FixedText<64> attachDir;
  uint8_t attachMailer = 0;
  uint8_t attachPacking = 0;
  platform::FixedText<20> tearline;
  platform::FixedText<64> receiptFile;
  platform::FixedText<35> ghostwriter;
  uint8_t gatewayFlags = 0;
  GatewayAddress gatewayOut{};
  GatewayAddress gatewayIn{};
  std::array<uint8_t, 38> reserved{};
  platform::FixedText<13> auxProgram;
  platform::FixedText<40> auxArgs;

  bool operator==(const NodeConfig&) const = default;
};

void decodeNodeConfig(const uint8_t* bytes, NodeConfig& config);
void encodeNodeConfig(const NodeConfig& config, uint8_t* bytes);

// The name of a base size class ("TINY" ... "EXTRA-LARGE"), "???" for any other count.
const char* sizeClassName(uint16_t areaCount);

}  // namespace msgbase
