// The link settings, "LinkSet.Vyn" in the base directory: what the station
// keeps of each friend beside its record in "FriendNd.Vyn", whose layout stays
// as it is. A sequence of 64-byte records, no header; the settings of friend j
// are the record at offset 64 * j, j from 0 to 255. A missing file, or a
// record beyond its end, holds the defaults: a base made without this file
// works as before. The file holds passwords, so it is created readable and
// writable by its owner only.
//
//  off  size  field
//    0     9  packetPassword   the password of the mail packets exchanged with
//                              the friend, at most 8 characters; empty = the
//                              session password, cut to 8
//    9    25  areafixPassword  the password this station gives the friend's
//                              Areafix robot, at most 24 characters; empty =
//                              the session password
//   34     1  headerStyle      how a point writes its address into the header
//                              of a packet to the friend: 0 origNet = the net,
//                              origPoint = the point; 1 origNet -1, the net in
//                              auxNet; other values read as 0
//   35     1  autoCreate       1: echomail from the friend for a tag that has
//                              no area makes the area; other values read as 0
//   36    28  reserved         zero in a new record, kept as read
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/friends.h"
#include "platform/fixed_text.h"

namespace msgbase {

struct Base;

constexpr size_t kLinkRecordSize = 64;
constexpr size_t kMaxPacketPassword = 8;
constexpr size_t kMaxAreafixRequestPassword = 24;

constexpr uint8_t kHeaderOrigPoint = 0;
constexpr uint8_t kHeaderAuxNet = 1;

struct LinkRecord {
  platform::FixedText<9> packetPassword;
  platform::FixedText<25> areafixPassword;
  uint8_t headerStyle = kHeaderOrigPoint;
  bool autoCreate = false;
  std::array<uint8_t, 28> reserved{};

  void load(const uint8_t* p);
  void store(uint8_t* p) const;
  bool operator==(const LinkRecord&) const = default;
};

// The DOS name of the table: baseDir + "LinkSet.Vyn".
std::string linkFileName(const Base& base);

// The settings of friend j: the defaults when the file or its record j is
// missing. A file that is there but cannot be read is fatal.
LinkRecord readLink(Base& base, int j);

// Defined friend j with its settings; a number outside 0 to 255 and a friend
// that is not defined are refused with exit code 2.
struct DefinedLink {
  FriendRecord friendRecord;
  LinkRecord link;
};
DefinedLink definedLink(Base& base, int64_t j);

// The passwords in use with a friend: its own, else its session password.
std::string packetPasswordOf(const FriendRecord& friendRecord, const LinkRecord& link);
std::string areafixPasswordOf(const FriendRecord& friendRecord, const LinkRecord& link);

// Sets, for defined friend j, the packet password (at most 8 characters), the
// password for its Areafix robot (at most 24), or the header style (0 or 1);
// an empty password goes back to the session password. Each writes the record
// in place (filling a gap with default records) and confirms without showing
// the password. A number outside 0 to 255, a friend that is not defined and a
// longer password are refused with exit code 2.
void setLinkPacketPassword(Base& base, int64_t j, std::string_view password);
void setLinkAreafixPassword(Base& base, int64_t j, std::string_view password);
void setLinkHeaderStyle(Base& base, int64_t j, uint8_t style);
// Whether echomail from defined friend j for a tag without an area makes the
// area; confirmed. Refusals as above.
void setLinkAutoCreate(Base& base, int64_t j, bool on);

}  // namespace msgbase
