// The compiled nodelist: every entry of the nodelist and the point lists of
// the point, in "NodeIdx.Vyn" beside the base, found by address and by the
// sysop's name without reading the whole file.
//
// Layout, little-endian:
//    0  char[8]  "VNODEIX1"
//    8  uint16   day of the year of the nodelist, 0xFFFF when it gives none
//   10  uint16   reserved, 0
//   12  uint32   n, the number of entries
//   16  uint32   offset of the name table
//   20  uint32   offset of the texts
//   24  uint32   size of the texts
//   28  uint32   m, the number of names
//   32  n x 12   entries in address order: int16 zone, net, node, point;
//                uint32 offset of the entry's texts
//       m x 8    the name table in key order: uint32 entry number, uint32
//                offset of the entry's key
//       texts    zero-terminated: keyword, system, place, sysop, phone, flags
//                (blanks for "_") of each entry, and the keys: the sysop's
//                name as "SURNAME, FIRST NAMES" in upper case
// Two entries of one address keep the order of the lists; a lookup finds the
// first.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/net_address.h"
#include "msgbase/nodelist_text.h"
#include "platform/dos_file.h"

namespace msgbase {

struct Base;

inline constexpr size_t kNodeIndexHeaderSize = 32;
inline constexpr size_t kNodeIndexEntrySize = 12;
inline constexpr size_t kNodeIndexNameSize = 8;
inline constexpr uint16_t kNoNodelistDay = 0xFFFF;

std::string nodelistIndexName(const Base& base);

// "zone:net/node" for a node, "zone:net/node.point" for a point, as the
// nodelist's entries are written to the user.
std::string listedAddress(const NetAddress& address);

// An entry as the index gives it back, blanks in place of "_".
struct NodeInfo {
  NetAddress address;
  std::string keyword, system, place, sysop, phone, flags;
};

// The nodelist's files are written whole beside their name ("NAME.new"),
// then the old file is removed and the new one renamed into place: replacing
// it by the rename alone makes the file system write the new one out at once,
// which would take longer than the whole compile. Nothing is synced: the
// files are made again from the lists at will, and one cut short by a crash
// is found so (the index's parts do not fill it; a list's check value fails).
// Readers take "NAME.new" while NAME is missing, the moment between the two.
bool replaceNodelistFile(const std::string& dosName, std::initializer_list<std::string_view> parts);
// The same with the file's bytes written by `write`, false when it could not.
bool replaceNodelistFile(const std::string& dosName, const std::function<bool(platform::File&)>& write);
platform::File openNodelistFile(const std::string& dosName);

// Writes the index of `entries` anew, as above. False when it cannot be
// written; the index that was there stays then.
bool writeNodelistIndex(const Base& base, const std::vector<NodeEntry>& entries, int day);

class NodelistIndex {
 public:
  // The index of the base, or nothing when there is none or it is damaged.
  static std::optional<NodelistIndex> open(const Base& base);

  int day() const { return day_; }  // -1 when the nodelist gave none
  uint32_t size() const { return count_; }

  std::optional<NodeInfo> find(const NetAddress& address);
  // True when the index lists any point of the node.
  bool listsPointsOf(const NetAddress& node);
  // The entries whose key begins with the key of `name` (the user lists'
  // "Surname, First names", without regard to case; a single word is taken
  // as a surname), in key order, at most `limit`.
  std::vector<NodeInfo> findSysop(std::string_view name, size_t limit);

 private:
  struct Slot {
    NetAddress address;
    uint32_t texts = 0;
  };
  std::optional<Slot> slot(uint32_t entry);
  std::optional<NodeInfo> info(uint32_t entry);
  std::string text(uint32_t offset, size_t limit);
  // The first entry at or after `address`.
  uint32_t lowerBound(const NetAddress& address);

  platform::File file_;
  int day_ = -1;
  uint32_t count_ = 0, names_ = 0, nameTable_ = 0, texts_ = 0, textsSize_ = 0;
};

}  // namespace msgbase
