/*
 * Converts an area record to and from its 256-byte disk form and merges three states of one record
 * in that form. load and store use the same offsets, so a change to one must be made in the other
 * and in kFieldStarts, by which mergeAreaChanges compares fields.
 */
#include "msgbase/area_record.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/le_bytes.h"

namespace msgbase {

using platform::loadI16;
using platform::storeI16;

bool AreaRecord::isNetmail() const { return platform::equalIgnoringAsciiCase(tag.str(), "#NETMAIL"); }

// Friend 9 is bit 1 of byte 1. The array has 32 bytes and j is not checked, so it must lie in
// 0..255.
bool AreaRecord::friendLinked(int j) const { return (friendLinks[j / 8] >> (j % 8)) & 1; }

void AreaRecord::setFriendLink(int j, bool linked) {
  uint8_t bit = uint8_t(1u << (j % 8));
  if (linked)
    friendLinks[j / 8] |= bit;
  else
    friendLinks[j / 8] &= uint8_t(~bit);
}

void AreaRecord::load(const uint8_t* p) {
  description.load(p + 0);
  tag.load(p + 40);
  maxMessages = loadI16(p + 70);
  maxDays = loadI16(p + 72);
  killReceived = p[74];
  readLevel = p[75];
  platform::loadBytes(p + 76, readFlags);
  writeLevel = p[80];
  platform::loadBytes(p + 81, writeFlags);
  originIndex = p[85];
  akaIndex = p[86];
  notes.load(p + 87);
  platform::loadBytes(p + 167, friendLinks);
  platform::loadBytes(p + 199, reserved);
}

void AreaRecord::store(uint8_t* p) const {
  description.store(p + 0);
  tag.store(p + 40);
  storeI16(p + 70, maxMessages);
  storeI16(p + 72, maxDays);
  p[74] = killReceived;
  p[75] = readLevel;
  platform::storeBytes(p + 76, readFlags);
  p[80] = writeLevel;
  platform::storeBytes(p + 81, writeFlags);
  p[85] = originIndex;
  p[86] = akaIndex;
  notes.store(p + 87);
  platform::storeBytes(p + 167, friendLinks);
  platform::storeBytes(p + 199, reserved);
}
// Ties the end of the last field to the record size: 199 + 57 = 256.
static_assert(199 + 57 == kAreaRecordSize);

namespace {

// The fields of the record as byte ranges: where each starts, up to the next.
constexpr std::array<size_t, 15> kFieldStarts = {0, 40, 70, 72, 74, 75, 76, 80, 81, 85, 86, 87, 167, 199, 256};

}  // namespace

// When both sides changed a field, `mine` wins: maxDays read as 30, changed here to 60 and on disk
// to 45, becomes 60. With 30 still in `mine`, the 45 stays.
AreaRecord mergeAreaChanges(const AreaRecord& asRead, const AreaRecord& mine, const AreaRecord& onDisk) {
  std::array<uint8_t, kAreaRecordSize> before{}, changed{}, merged{};
  asRead.store(before.data());
  mine.store(changed.data());
  onDisk.store(merged.data());
  // The last entry, 256, only closes the reserved field, so the loop stops one short of it.
  // friendLinks is compared as one range, so a single changed bit brings all 32 bytes from `mine`.
  for (size_t f = 0; f + 1 < kFieldStarts.size(); ++f) {
    const size_t start = kFieldStarts[f], end = kFieldStarts[f + 1];
    if (!std::equal(before.begin() + start, before.begin() + end, changed.begin() + start))
      std::copy(changed.begin() + start, changed.begin() + end, merged.begin() + start);
  }
  AreaRecord result;
  result.load(merged.data());
  return result;
}

}  // namespace msgbase
