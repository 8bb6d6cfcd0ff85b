#include "platform/record_file.h"

#include <algorithm>
#include <vector>

namespace platform {

std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes) {
  return writeRecordsUndoably(file, position, bytes, file.size());
}

std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes,
                                                int64_t size) {
  RecordWrite write;
  write.position = position;
  write.oldSize = size;
  if (write.oldSize < 0 || position < 0) return std::nullopt;
  if (position < write.oldSize) {
    write.overwritten.resize(size_t(std::min<int64_t>(int64_t(bytes.size()), write.oldSize - position)));
    if (file.readAt(position, write.overwritten.data(), write.overwritten.size()) != write.overwritten.size())
      return std::nullopt;
  }
  if (file.writeAt(position, bytes.data(), bytes.size())) return write;
  undoRecordWrite(file, write);
  return std::nullopt;
}

bool undoRecordWrite(File& file, const RecordWrite& write) {
  bool restored =
      write.overwritten.empty() || file.writeAt(write.position, write.overwritten.data(), write.overwritten.size());
  return file.truncate(write.oldSize) && restored;
}

bool writeRecordsAt(File& file, int64_t position, std::span<const uint8_t> bytes) {
  return writeRecordsUndoably(file, position, bytes).has_value();
}

bool appendRecords(File& file, size_t recordSize, std::span<const uint8_t> bytes) {
  const int64_t size = file.size();
  if (size < 0) return false;
  const int64_t whole = size - size % int64_t(recordSize);
  if (whole != size && !file.truncate(whole)) return false;
  return writeRecordsUndoably(file, whole, bytes, whole).has_value();
}

}  // namespace platform
