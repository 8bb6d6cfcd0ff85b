/*
 * Tells repeated messages by digests kept in a file of fixed-size buckets. Look-up and store share
 * one path: open the file on first use, find the bucket from the digest's upper bits, read it
 * whole and compare its slots; a store then shifts the slots and writes the bucket back. For mail
 * written here, digests are collected from the area's messages instead.
 */
#include "exchange/dupe_history.h"

#include <algorithm>
#include <array>
#include <string>

#include "exchange/import_message.h"
#include "exchange/text_parts.h"
#include "msgbase/area_msgids.h"
#include "msgbase/base.h"
#include "msgbase/control_lines.h"
#include "msgbase/threads.h"
#include "platform/le_bytes.h"

namespace exchange {

namespace {
constexpr size_t kBucketBytes = DupeHistory::kSlots * 8;
std::string historyFile(const msgbase::Base& base) { return msgbase::baseFile(base, "Dupes.Vyn"); }
}  // namespace

// The NUL keeps the parts apart: without it, tag "AB" with key "C" would digest like "A" with
// "BC".
uint64_t DupeHistory::digestOf(std::string_view tag, std::string_view msgidKey) {
  std::string keyed(tag);
  keyed += '\0';
  keyed += msgidKey;
  return msgbase::controlValueDigest(keyed);
}

// A failure is remembered, so later calls give up at once without trying the disk again.
bool DupeHistory::open() {
  if (file_) return true;
  if (failed_) return false;
  const std::string name = historyFile(base_);
  file_ = platform::File::open(name, platform::FileMode::update);
  // Made empty only when there is none: one that cannot be opened is kept.
  if (!file_ && !platform::nameTaken(name)) file_ = platform::File::open(name, platform::FileMode::createUpdate);
  failed_ = !file_;
  return !failed_;
}

namespace {

using Bucket = std::array<uint8_t, kBucketBytes>;

uint64_t loadU64(const uint8_t* p) { return platform::loadU32(p) | uint64_t(platform::loadU32(p + 4)) << 32; }

// Bits 40 and up pick the bucket: 77 << 40 | 3 falls in bucket 77, at byte 77 * 64 = 4928.
int64_t bucketAt(uint64_t digest) { return int64_t((digest >> 40) % DupeHistory::kBuckets) * int64_t(kBucketBytes); }

// The bucket of a digest, free slots where the file ends; false when reading failed.
bool readBucket(platform::File& file, uint64_t digest, Bucket& bucket) {
  // Zeroed first, so that slots a short read does not reach count as free.
  bucket.fill(0);
  file.readAt(bucketAt(digest), bucket.data(), bucket.size());
  return !file.readFailed();
}

bool bucketHolds(const Bucket& bucket, uint64_t digest) {
  for (size_t slot = 0; slot < DupeHistory::kSlots; ++slot)
    if (loadU64(bucket.data() + slot * 8) == digest) return true;
  return false;
}

}  // namespace

std::optional<bool> DupeHistory::holds(uint64_t digest) {
  Bucket bucket;
  if (!open() || !readBucket(file_, digest, bucket)) return std::nullopt;
  return bucketHolds(bucket, digest);
}

bool DupeHistory::remember(uint64_t digest) {
  Bucket bucket;
  if (!open() || !readBucket(file_, digest, bucket)) return false;
  // A digest already held keeps its slot, so its age counts from when it was first stored.
  if (bucketHolds(bucket, digest)) return true;
  // Newest first: the oldest slot goes.
  std::copy_backward(bucket.begin(), bucket.end() - 8, bucket.end());
  platform::storeU32(bucket.data(), uint32_t(digest));
  platform::storeU32(bucket.data() + 4, uint32_t(digest >> 32));
  return file_.writeAt(bucketAt(digest), bucket.data(), bucket.size());
}

bool msgidIsOurs(const msgbase::Base& base, std::string_view msgidKey) {
  const std::optional<msgbase::NetAddress> address = msgbase::parseNetAddress(msgidKey.substr(0, msgidKey.find(' ')));
  return address && isOurAddress(base, *address);
}

// One unreadable message voids the whole list, since its MSGID might be the one looked for.
std::optional<std::vector<uint64_t>> ownMsgidsOf(msgbase::Base& base, int area, std::string_view tag) {
  std::vector<uint64_t> own;
  bool unreadable = false;
  const msgbase::Outcome read = msgbase::forEachMessageIds(
      base, area,
      [&](int, const msgbase::MessageIds& ids) {
        unreadable = unreadable || ids.unreadable;
        if (!ids.msgid.empty() && msgidIsOurs(base, ids.msgid))
          own.push_back(DupeHistory::digestOf(tag, msgidKey(ids.msgid, ids.splitLine)));
      },
      64 * 1024);
  if (!read || unreadable) return std::nullopt;
  return own;
}

}  // namespace exchange
