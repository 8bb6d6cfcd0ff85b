#include "msgbase/record_append.h"

#include <algorithm>
#include <array>
#include <limits>

#include "msgbase/area_files.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/pointers.h"
#include "platform/dos_path.h"
#include "platform/format.h"

namespace msgbase {

using platform::File;
using platform::FileMode;
using platform::format;

namespace {

Refusal cannotOpen(const std::string& name) {
  return refusal(Status::writeFailure, format("I cannot open nor create %s", name.c_str()));
}
Refusal cannotWrite(const std::string& name) {
  return refusal(Status::writeFailure, format("I cannot write %s", name.c_str()));
}

// One of the area's two files. Its name is resolved once for the whole append,
// so the directory is not searched again for each step.
struct AreaFile {
  explicit AreaFile(const std::string& dosName) : name(dosName), host(platform::hostPath(dosName)) {
    // An existing file that cannot be opened is never created anew: that would empty it.
    if (!platform::fileExists(host)) return;
    file = File::openHost(host, FileMode::update);
    failed = !file;
  }
  // Creates the file once the message is known to go in.
  bool createIfMissing() {
    if (!file) file = File::openHost(host, FileMode::createUpdate);
    return bool(file);
  }
  std::string name, host;
  File file;
  bool failed = false;  // the file exists but could not be opened
};

// Where the new record goes: over the two zero bytes that close the text file,
// or at its very end when it does not end with them (a damaged or foreign file
// keeps every byte of its last record).
int64_t newRecordOffset(File& text) {
  int64_t size = text ? text.size() : 0;
  if (size < 2) return size;
  std::array<uint8_t, 2> tail{};
  if (text.seek(size - 2) && text.readExact(tail.data(), tail.size()) && tail[0] == 0 && tail[1] == 0)
    return size - 2;
  return size;
}

// The number the record gets, or the refusal of the place asked for.
Result<int> messageNumber(int area, int slot, int count) {
  if (slot == -1) {
    if (count >= kMaxMessagesPerArea)
      return refusal(Status::areaFull,
                     format("area %d is full: an area holds at most %d messages", area, kMaxMessagesPerArea));
    return count;  // a partial record at the end of a damaged index is overwritten
  }
  if (slot < 0) return refusal(Status::noSuchMessage, "the message doesn't exist");
  if (slot >= count) return refusal(Status::noSuchMessage, "I can't find the message");
  return slot;
}

Outcome writeAt(File& file, int64_t offset, std::string_view bytes, std::string_view tail, const std::string& name) {
  if (!file.seek(offset) || !file.write(bytes.data(), bytes.size()) || !file.write(tail.data(), tail.size()) ||
      !file.close())
    return cannotWrite(name);
  return Done{};
}

}  // namespace

Result<int> appendRecord(Base& base, int area, const EncodedRecord& record, const AppendPlace& place) {
  if (Outcome exists = checkArea(base, area); !exists) return exists.refusal();
  // The count and the text position are read under the locks, and both are
  // taken before anything is written, so a busy base leaves nothing half-done.
  Result<BaseLock> areaLock = lockArea(base, area);
  if (!areaLock) return areaLock.refusal();
  Result<BaseLock> journalLock = place.noteInJournal ? lockPointers(base) : Result<BaseLock>(BaseLock());
  if (!journalLock) return journalLock.refusal();
  AreaFile indexFile(indexFileName(base, area));
  if (indexFile.failed) return cannotOpen(indexFile.name);
  AreaFile textFile(textFileName(base, area));
  if (textFile.failed) return cannotOpen(textFile.name);
  File& index = indexFile.file;
  File& text = textFile.file;
  const int count = index ? int(std::min<int64_t>(index.size() / int64_t(kIndexRecordSize), INT32_MAX)) : 0;
  Result<int> number = messageNumber(area, place.slot, count);
  if (!number) return number;
  const int64_t offset = newRecordOffset(text);
  if (offset > std::numeric_limits<int32_t>::max())
    return refusal(Status::areaFull, format("%s is too large to take another message", textFile.name.c_str()));
  if (!indexFile.createIfMissing()) return cannotOpen(indexFile.name);
  if (!textFile.createIfMissing()) return cannotOpen(textFile.name);
  if (place.beforeWriting) place.beforeWriting(*number);

  // Whatever happens from here, the area's files are no longer what a held
  // handle read.
  noteAreaFilesChanged(base);
  constexpr std::string_view kTextFileEnd("\0\0", 2);  // the two zero bytes that close the text file
  if (Outcome written = writeAt(text, offset, record.bytes, kTextFileEnd, textFile.name); !written)
    return written.refusal();

  IndexRecord entry = record.index;
  entry.textOffset = int32_t(offset);
  std::array<uint8_t, kIndexRecordSize> entryBytes;
  entry.store(entryBytes.data());
  const std::string_view entryView(reinterpret_cast<const char*>(entryBytes.data()), entryBytes.size());
  if (Outcome written = writeAt(index, int64_t(*number) * int64_t(kIndexRecordSize), entryView, {}, indexFile.name);
      !written)
    return written.refusal();

  if (!place.noteInJournal) return number;
  if (Outcome journal = appendJournalRecord(base, record.storedTo, area, *number); !journal) return journal.refusal();
  return number;
}

}  // namespace msgbase
