// Reading a held file ahead in blocks: records read one after another, or
// near one another, cost one seek and one read per block instead of per record.
//
// The block is only trusted for bytes it holds: a request that reaches past
// them reads the file again, so a file that grew is seen to grow. A block goes
// stale when the file is written through another stream; its owner drops it
// with the file (see area_files.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/dos_file.h"

namespace msgbase {

class ReadAhead {
 public:
  static constexpr size_t kDefaultBlockBytes = 16 * 1024;
  explicit ReadAhead(size_t blockBytes = kDefaultBlockBytes) : blockBytes_(blockBytes) {}

  // Blocks of `bytes` from the next read on: a scan of every record of a file
  // reads it in a few large blocks.
  void setBlockBytes(size_t bytes) { blockBytes_ = bytes; }
  // At least `wanted` bytes of `file` from `offset`, or all it holds from there
  // (nothing for a negative offset or one beyond its end).
  std::span<const uint8_t> at(platform::File& file, int64_t offset, size_t wanted);
  void clear() { filled_ = 0; }

 private:
  size_t blockBytes_;
  int64_t start_ = 0;
  // The block: the first filled_ bytes are the file's from start_. The buffer
  // only grows, so a scan does not clear a megabyte before each read.
  std::vector<uint8_t> bytes_;
  size_t filled_ = 0;
};

}  // namespace msgbase
