#include "msgbase/read_ahead.h"

#include <algorithm>

namespace msgbase {
namespace {

// Blocks start on a multiple of this, so that a record just before the last
// one read is often in the block already.
constexpr int64_t kAlignment = 4096;

}  // namespace

std::span<const uint8_t> ReadAhead::at(platform::File& file, int64_t offset, size_t wanted) {
  if (offset < 0) return {};
  const int64_t end = start_ + int64_t(filled_);
  if (offset < start_ || offset + int64_t(wanted) > end) {
    start_ = offset - offset % kAlignment;
    const size_t lead = size_t(offset - start_);
    const size_t size = std::max(blockBytes_, lead + wanted);
    if (bytes_.size() < size) bytes_.resize(size);
    filled_ = file.seek(start_) ? file.read(bytes_.data(), size) : 0;
  }
  const size_t from = size_t(offset - start_);
  if (from >= filled_) return {};
  return std::span<const uint8_t>(bytes_.data() + from, filled_ - from);
}

}  // namespace msgbase
