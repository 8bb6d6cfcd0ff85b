// One area of the area table, "BaseDesc.Vyn": 256 bytes, little-endian.
//
//  off  size  field
//    0    40  description   at most 39 characters; empty = the area does not exist
//   40    30  tag           upper case; empty = slot not defined; "#..." netmail or local
//   70     2  maxMessages   int16
//   72     2  maxDays       int16
//   74     1  killReceived  non-zero "Kill/Rcvd", zero "Leave/Rcvd"
//   75     1  readLevel
//   76     4  readFlags     four values, one hexadecimal digit each
//   80     1  writeLevel
//   81     4  writeFlags
//   85     1  originIndex   0..255 into the origin table
//   86     1  akaIndex      0..9 into the node's addresses
//   87    80  notes         free text; "SV:" in it names a default export file
//  167    32  friendLinks   bit j (bit j%8 of byte j/8) links friend j
//  199    57  reserved      kept as read
#pragma once

#include <array>
#include <cstdint>

#include "platform/fixed_text.h"

namespace msgbase {

constexpr size_t kAreaRecordSize = 256;

// The longest description and tag an area record holds (each field keeps a
// closing NUL).
inline constexpr size_t kAreaDescriptionMax = 39;
inline constexpr size_t kAreaTagMax = 29;

struct AreaRecord {
  platform::FixedText<kAreaDescriptionMax + 1> description;
  platform::FixedText<kAreaTagMax + 1> tag;
  int16_t maxMessages = 0;
  int16_t maxDays = 0;
  uint8_t killReceived = 0;
  uint8_t readLevel = 0;
  std::array<uint8_t, 4> readFlags{};
  uint8_t writeLevel = 0;
  std::array<uint8_t, 4> writeFlags{};
  uint8_t originIndex = 0;
  uint8_t akaIndex = 0;
  platform::FixedText<80> notes;
  std::array<uint8_t, 32> friendLinks{};
  std::array<uint8_t, 57> reserved{};

  // "#NETMAIL" without regard to case.
  bool isNetmail() const;
  // A tag beginning with "#": netmail or a local area.
  bool isNetmailOrLocal() const { return tag.bytes[0] == '#'; }
  bool isLocal() const { return isNetmailOrLocal() && !isNetmail(); }
  bool isEchomail() const { return !isNetmailOrLocal(); }

  bool friendLinked(int friendNumber) const;
  void setFriendLink(int friendNumber, bool linked);

  void load(const uint8_t* p);
  void store(uint8_t* p) const;
  bool operator==(const AreaRecord&) const = default;
};

// The record another program left on the disk (`onDisk`) with this process's
// own changes put on it: each field that `mine` changed from `asRead` (the
// record as this process read it) comes from `mine`, every other field from
// the disk. So a program that changed one area's origin writes back that
// field alone, and what others changed meanwhile stays.
AreaRecord mergeAreaChanges(const AreaRecord& asRead, const AreaRecord& mine, const AreaRecord& onDisk);

}  // namespace msgbase
