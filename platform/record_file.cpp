#include "platform/record_file.h"

#include <algorithm>
#include <vector>

namespace platform {

std::optional<RecordWrite> writeRecordsUndoably(File& file, int64_t position, std::span<const uint8_t> bytes) {
  RecordWrite write;
  write.position = position;
  write.oldSize = file.size();
  if (write.oldSize < 0 || position < 0) return std::nullopt;
  if (position < write.oldSize) {
    write.overwritten.resize(size_t(std::min<int64_t>(int64_t(bytes.size()), write.oldSize - position)));
    if (!file.seek(position) || !file.readExact(write.overwritten.data(), write.overwritten.size()))
      return std::nullopt;
  }
  if (file.seek(position) && file.write(bytes.data(), bytes.size()) && file.flush()) return write;
  undoRecordWrite(file, write);
  return std::nullopt;
}

bool undoRecordWrite(File& file, const RecordWrite& write) {
  bool restored = write.overwritten.empty() ||
                  (file.seek(write.position) && file.write(write.overwritten.data(), write.overwritten.size()) &&
                   file.flush());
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
  return writeRecordsAt(file, whole, bytes);
}

}  // namespace platform
