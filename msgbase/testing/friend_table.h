// Friend tables written for tests, in the base directory "msg" of a sample base.
#pragma once

#include <string>
#include <vector>

#include "msgbase/friends.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase::testing {

inline FriendRecord definedFriend(const NetAddress& address) {
  FriendRecord record;
  record.address = address;
  record.flags = kFriendDefined;
  return record;
}

// Writes msg/FriendNd.Vyn with the records in number order.
inline void writeFriendTable(const std::vector<FriendRecord>& records) {
  std::string bytes(records.size() * kFriendRecordSize, '\0');
  for (size_t j = 0; j < records.size(); ++j)
    records[j].store(reinterpret_cast<uint8_t*>(bytes.data()) + j * kFriendRecordSize);
  platform::testing::writeHostFile("msg/FriendNd.Vyn", bytes);
}

}  // namespace msgbase::testing
