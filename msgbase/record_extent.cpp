#include "msgbase/record_extent.h"

#include <cstring>

#include "msgbase/message_record.h"

namespace msgbase {
namespace {

// Blocks of a pass over every record of a text file: large enough for few
// reads, small enough to stay in the processor's cache between them.
constexpr size_t kMeasureBlockBytes = 128 * 1024;
// Bytes asked for first from a record's start: most records are shorter.
constexpr size_t kFirstLook = 4096;
// The four header texts and the text, each ended by a zero byte.
constexpr int kZeroEndedParts = 5;

}  // namespace

RecordMeasurer::RecordMeasurer(platform::File& text) : text_(text), size_(text.size()), ahead_(kMeasureBlockBytes) {}

std::optional<MeasuredRecord> RecordMeasurer::at(int64_t offset, bool withDate) {
  if (offset < 0 || offset + int64_t(kMessageHeaderSize) > size_) return std::nullopt;
  for (size_t wanted = kFirstLook;; wanted *= 2) {
    const std::span<const uint8_t> bytes = ahead_.at(text_, offset, wanted);
    if (bytes.size() < kMessageHeaderSize) return std::nullopt;  // the file was cut meanwhile, or cannot be read
    MeasuredRecord record;
    record.header.load(bytes.data());
    if (record.header.method != kMethodPlain && record.header.method != kMethodPacked) return std::nullopt;
    const auto* p = bytes.data() + kMessageHeaderSize;
    const auto* const end = bytes.data() + bytes.size();
    int zeros = 0;
    for (; zeros < kZeroEndedParts && p < end; ++zeros) {
      const auto* zero = static_cast<const uint8_t*>(std::memchr(p, 0, size_t(end - p)));
      if (zeros == 0 && withDate)
        record.date.assign(reinterpret_cast<const char*>(p), std::min<size_t>(size_t((zero ? zero : end) - p), kDateMax));
      if (!zero) {
        p = end;
        break;
      }
      p = zero + 1;
    }
    // Cut short by the end of the bytes: read on, unless they reach the end of the file.
    if (zeros < kZeroEndedParts && bytes.size() >= wanted) continue;
    record.length = p - bytes.data();
    return record;
  }
}

}  // namespace msgbase
