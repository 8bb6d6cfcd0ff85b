#include "msgbase/record_append.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "msgbase/area_files.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/pointers.h"
#include "platform/dos_path.h"
#include "platform/format.h"
#include "platform/record_file.h"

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
// keeps every byte of its last record). Nothing when the end cannot be read.
std::optional<int64_t> newRecordOffset(File& text) {
  int64_t size = text ? text.size() : 0;
  if (size < 2) return size;
  std::array<uint8_t, 2> tail{};
  if (!text.seek(size - 2) || !text.readExact(tail.data(), tail.size())) return std::nullopt;
  return tail[0] == 0 && tail[1] == 0 ? size - 2 : size;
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
  const std::optional<int64_t> end = newRecordOffset(text);
  if (!end) return cannotOpen(textFile.name);
  const int64_t offset = *end;
  if (offset > std::numeric_limits<int32_t>::max())
    return refusal(Status::areaFull, format("%s is too large to take another message", textFile.name.c_str()));
  if (!indexFile.createIfMissing()) return cannotOpen(indexFile.name);
  if (!textFile.createIfMissing()) return cannotOpen(textFile.name);
  if (place.beforeWriting) place.beforeWriting(*number);

  // Whatever happens from here, the area's files are no longer what a held
  // handle read.
  noteAreaFilesChanged(base);
  if (Outcome written = writeAppendedRecord(base, area, {index, indexFile.name}, {text, textFile.name}, offset, *number,
                                            record, place.noteInJournal);
      !written)
    return written.refusal();
  // Everything went out with the flushes; closing has nothing left to lose.
  index.close();
  text.close();
  return number;
}

Outcome writeAppendedRecord(Base& base, int area, OpenAreaFile index, OpenAreaFile text, int64_t offset, int number,
                            const EncodedRecord& record, bool noteInJournal) {
  using Bytes = std::span<const uint8_t>;
  constexpr std::string_view kTextFileEnd("\0\0", 2);  // the two zero bytes that close the text file
  std::string textBytes = record.bytes;
  textBytes += kTextFileEnd;
  const std::optional<platform::RecordWrite> textWrite = platform::writeRecordsUndoably(
      text.file, offset, Bytes(reinterpret_cast<const uint8_t*>(textBytes.data()), textBytes.size()));
  if (!textWrite) return cannotWrite(text.name);

  IndexRecord entry = record.index;
  entry.textOffset = int32_t(offset);
  std::array<uint8_t, kIndexRecordSize> entryBytes;
  entry.store(entryBytes.data());
  const std::optional<platform::RecordWrite> indexWrite =
      platform::writeRecordsUndoably(index.file, int64_t(number) * int64_t(kIndexRecordSize), entryBytes);
  if (!indexWrite) {
    platform::undoRecordWrite(text.file, *textWrite);
    return cannotWrite(index.name);
  }
  if (noteInJournal) {
    if (Outcome journal = appendJournalRecord(base, record.storedTo, area, number); !journal) {
      // An index record that cannot be put back keeps its text record: the
      // message stays whole, only unnoted in the journal.
      if (platform::undoRecordWrite(index.file, *indexWrite)) platform::undoRecordWrite(text.file, *textWrite);
      return journal.refusal();
    }
  }
  return Done{};
}

}  // namespace msgbase
