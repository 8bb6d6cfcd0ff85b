/*
 * Writes record bytes so that a failure can be undone: the old bytes are saved first and put back
 * if the write or flush fails.
 */
#include "platform/record_file.h"

#include <algorithm>
#include <vector>

namespace platform {

bool writeRecordsAt(File& file, int64_t position, std::span<const uint8_t> bytes) {
  const int64_t oldSize = file.size();
  if (oldSize < 0 || position < 0) return false;
  std::vector<uint8_t> overwritten;
  if (position < oldSize) {
    // Only bytes inside the old file need saving: 10 bytes written at 95 of 100 save 5, and
    // truncation removes the rest.
    overwritten.resize(size_t(std::min<int64_t>(int64_t(bytes.size()), oldSize - position)));
    if (!file.seek(position) || !file.readExact(overwritten.data(), overwritten.size())) return false;
  }
  if (file.seek(position) && file.write(bytes.data(), bytes.size()) && file.flush()) return true;
  if (!overwritten.empty() && file.seek(position) && file.write(overwritten.data(), overwritten.size())) file.flush();
  file.truncate(oldSize);
  return false;
}

bool appendRecords(File& file, size_t recordSize, std::span<const uint8_t> bytes) {
  const int64_t size = file.size();
  if (size < 0) return false;
  // With 25-byte records, a size of 105 gives 100. recordSize must not be 0.
  const int64_t whole = size - size % int64_t(recordSize);
  if (whole != size && !file.truncate(whole)) return false;
  return writeRecordsAt(file, whole, bytes);
}

}  // namespace platform
