// Writing files of fixed-size records so that they hold whole records after
// any failure: a write that fails is undone, as far as the file lets it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dos_file.h"

namespace platform {

// Writes `bytes` at `position` of a file open for update and flushes them.
// When that fails, the bytes it overwrote are written back and the file is cut
// back to its old length, so no partial record remains; false then.
bool writeRecordsAt(File& file, int64_t position, std::span<const uint8_t> bytes);

// Appends `bytes` after the last whole record of `recordSize` bytes, over a
// partial record that an earlier failure may have left; a failed append is cut
// back in the same way.
bool appendRecords(File& file, size_t recordSize, std::span<const uint8_t> bytes);

}  // namespace platform
