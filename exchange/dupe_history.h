// The import's history of the MSGIDs it stored, which tells a dupe: a message
// whose MSGID (with its part, text_parts.h) was stored in the same area before.
//
// The history is the file "Dupes.Vyn" in the base directory, of kBuckets
// buckets of kSlots 64-bit digests each (little-endian; 0 is a free slot), at
// most 512 KiB: it keeps up to 65,536 MSGIDs. A digest is made of the area's
// tag and the MSGID, and falls in one bucket, which keeps its kSlots latest
// digests, newest first; an older one is forgotten when its bucket fills.
// Nothing of it is held in memory: each look-up reads one bucket, each new
// MSGID writes it back. A missing file is an empty history; a shorter one
// (cut) has free slots past its end. One import at a time writes it (the
// inbound's lock). The mail written here gets its MSGIDs on export, outside
// the history: a MSGID of our own address is looked for among the area's
// messages too.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"

namespace msgbase {
struct Base;
}

namespace exchange {

class DupeHistory {
 public:
  static constexpr size_t kBuckets = 8192;
  static constexpr size_t kSlots = 8;

  explicit DupeHistory(msgbase::Base& base) : base_(base) {}

  // The digest of a MSGID key in an area with `tag`; never 0.
  static uint64_t digestOf(std::string_view tag, std::string_view msgidKey);
  // Whether the history holds the digest; nothing when the file is there but
  // cannot be read.
  std::optional<bool> holds(uint64_t digest);
  // Adds the digest unless the history holds it; false when it cannot be written.
  bool remember(uint64_t digest);

 private:
  bool open();
  msgbase::Base& base_;
  platform::File file_;
  bool failed_ = false;
};

// True when a MSGID names one of our addresses: mail written here, which the
// history does not hold and which may come back as an echo.
bool msgidIsOurs(const msgbase::Base& base, std::string_view msgidKey);

// The dupe digests (DupeHistory::digestOf with `tag`) of the messages of
// `area` whose MSGID names one of our addresses; nothing when a message of the
// area cannot be read.
std::optional<std::vector<uint64_t>> ownMsgidsOf(msgbase::Base& base, int area, std::string_view tag);

}  // namespace exchange
