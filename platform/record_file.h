// Writing files of fixed-size records so that they hold whole records after
// any failure: a write that fails is undone, as far as the file lets it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/dos_file.h"

namespace platform {

// What a write of records replaced: enough to put the file back as it was
// when a later step of the same change fails.
struct RecordWrite {
  int64_t position = 0;
  std::string overwritten;  // the bytes the write replaced
  int64_t oldSize = 0;      // the file's length before it
};

// Writes `bytes` at `position` of a file open for update and flushes them.
// When that fails, the bytes it overwrote are written back and the file is cut
// back to its old length, so no partial record remains; nothing then.
// The writes go to the file at once, past the stream's buffer (File::writeAt).
std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes);
// The same for a file whose length `size` the caller knows: taken up under
// the lock that keeps others from changing the file meanwhile.
std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes,
                                                int64_t size);
// The same for a caller that also knows the bytes the write replaces: the
// `overwritten` file bytes from `position` on, as many as the write covers.
std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes,
                                                int64_t size, std::string overwritten);
// Puts back what a write replaced and cuts the file to its old length; false
// when the file could not be put back.
bool undoRecordWrite(File& file, const RecordWrite& write);

// The same, for a write that no later step can take back.
bool writeRecordsAt(File& file, int64_t position, std::span<const uint8_t> bytes);

// Appends `bytes` after the last whole record of `recordSize` bytes, over a
// partial record that an earlier failure may have left; a failed append is cut
// back in the same way.
bool appendRecords(File& file, size_t recordSize, std::span<const uint8_t> bytes);

}  // namespace platform
