/*
 * Saves the bytes a write will replace, writes, and puts the file back if the write fails. The
 * overloads of writeRecordsUndoably call one another, supplying first the size and then the
 * overwritten bytes; the last one does the write. writeRecordsAt and appendRecords use the same
 * chain and keep only whether it succeeded.
 */
#include "platform/record_file.h"

#include <algorithm>
#include <vector>

namespace platform {

std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes) {
  return writeRecordsUndoably(file, position, bytes, file.size());
}

std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes,
                                                int64_t size) {
  if (size < 0 || position < 0) return std::nullopt;
  std::string overwritten;
  if (position < size) {
    // Only bytes inside the file are saved: 20 bytes written at 90 of a 100-byte file replace 10
    // and add 10.
    overwritten.resize(size_t(std::min<int64_t>(int64_t(bytes.size()), size - position)));
    if (file.readAt(position, overwritten.data(), overwritten.size()) != overwritten.size()) return std::nullopt;
  }
  return writeRecordsUndoably(file, position, bytes, size, std::move(overwritten));
}

std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes,
                                                int64_t size, std::string overwritten) {
  if (size < 0 || position < 0) return std::nullopt;
  RecordWrite write{position, std::move(overwritten), size};
  if (file.writeAt(position, bytes.data(), bytes.size())) return write;
  undoRecordWrite(file, write);
  return std::nullopt;
}

bool undoRecordWrite(File& file, const RecordWrite& write) {
  bool restored =
      write.overwritten.empty() || file.writeAt(write.position, write.overwritten.data(), write.overwritten.size());
  // truncate() stands first so that the cut is tried even when writing the old bytes back failed.
  return file.truncate(write.oldSize) && restored;
}

bool writeRecordsAt(File& file, int64_t position, std::span<const uint8_t> bytes) {
  return writeRecordsUndoably(file, position, bytes).has_value();
}

bool appendRecords(File& file, size_t recordSize, std::span<const uint8_t> bytes) {
  const int64_t size = file.size();
  if (size < 0) return false;
  // With 16-byte records a 50-byte file gives 48, and a failed append returns to 48, not 50.
  const int64_t whole = size - size % int64_t(recordSize);
  if (whole != size && !file.truncate(whole)) return false;
  return writeRecordsUndoably(file, whole, bytes, whole).has_value();
}

}  // namespace platform
