// The friend table, "FriendNd.Vyn" in the base directory: the systems the
// station exchanges mail with. A sequence of 195-byte records, no header;
// friend j is the record at offset 195 * j, j from 0 to 255. Records are never
// removed, only replaced; the gap below a new high number is filled with
// placeholder records, so a friend's number stays valid.
//
//  off  size  field
//    0     8  address          zone, net, node, point (int16 each)
//    8    13  packer           program that packs mail for this friend
//   21    40  packerArgs
//   61    25  sessionPassword  empty = none
//   86    25  areafixPassword
//  111     2  areafixLevel     uint16, 0..255; 0 = no Areafix access
//  113     2  flags            uint16, kFriend... below
//  115    80  comment          shown under the friend in the listing
//
// Areas are linked to friends through the friendLinks bits of their records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "msgbase/net_address.h"
#include "platform/dos_file.h"
#include "platform/fixed_text.h"

namespace msgbase {

struct Base;

constexpr size_t kFriendRecordSize = 195;
constexpr int kFriendCount = 256;

// flags bits.
constexpr uint16_t kFriendUsesQuorvex = 0x0001;
constexpr uint16_t kFriendDefined = 0x0002;      // only defined friends are listed
constexpr uint16_t kFriendPlaceholder = 0x0004;  // fills the gap up to a higher number
constexpr uint16_t kFriendHoldMail = 0x0008;
constexpr uint16_t kFriendCrashMail = 0x0010;

struct FriendRecord {
  NetAddress address;
  platform::FixedText<13> packer;
  platform::FixedText<40> packerArgs;
  platform::FixedText<25> sessionPassword;
  platform::FixedText<25> areafixPassword;
  uint16_t areafixLevel = 0;
  uint16_t flags = 0;
  platform::FixedText<80> comment;

  void load(const uint8_t* p);
  void store(uint8_t* p) const;
  bool operator==(const FriendRecord&) const = default;
};

// What a password is shown as: never its text, only whether one is set.
const char* maskedPassword(const platform::FixedText<25>& password);

// The DOS name of the table: baseDir + "FriendNd.Vyn".
std::string friendFileName(const Base& base);

// Friend j of an open friend file, or nothing when the file has no whole
// record j.
std::optional<FriendRecord> readFriend(platform::File& file, int j);

// Defines friend j (0 to 255): a new record with the address, packer and
// parameters, flags "defined" plus crash mail when the flavour word begins with
// "C" and hold mail when it begins with "H" (capital letters only). Creates the
// file when missing and fills a gap with placeholders. A number above 255 is
// fatal; a packer of more than 12 characters or parameters of more than 39 are
// refused with exit code 2.
void setFriend(Base& base, int64_t j, const NetAddress& address, std::string_view packer,
               std::string_view packerArgs, std::optional<std::string_view> flavour);

// Gives defined friend j its Areafix password (at most 24 characters) and level.
// The confirmation does not show the password. A number outside 0 to 255, a
// friend that is not defined and a longer password are refused with exit code 2.
void setFriendAreafix(Base& base, int64_t j, std::string_view password, uint8_t level);

// The longest session password, the password of the mailer's sessions with a
// friend: what its field holds. The packets exchanged with the friend carry
// their own password (msgbase/link_settings.h), which is this one cut to eight
// characters unless it is set.
constexpr size_t kMaxSessionPassword = 24;

// Gives defined friend j its session password; an empty one clears it. The
// confirmation shows it only as set. A longer password, a number outside 0 to
// 255 and a friend that is not defined are refused with exit code 2.
void setFriendSession(Base& base, int64_t j, std::string_view password);

// The defined friends, in number order, with their packers and Areafix levels;
// passwords are shown only as set or not.
void listFriends(Base& base);

// For every defined area, the addresses of the friends linked to it.
void listFriendLinks(Base& base);

}  // namespace msgbase
