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
  const int64_t end = start_ + int64_t(bytes_.size());
  if (offset < start_ || offset + int64_t(wanted) > end) {
    start_ = offset - offset % kAlignment;
    const size_t lead = size_t(offset - start_);
    bytes_.resize(std::max(blockBytes_, lead + wanted));
    const size_t got = file.seek(start_) ? file.read(bytes_.data(), bytes_.size()) : 0;
    bytes_.resize(got);
  }
  const size_t from = size_t(offset - start_);
  if (from >= bytes_.size()) return {};
  return std::span<const uint8_t>(bytes_).subspan(from);
}

}  // namespace msgbase
