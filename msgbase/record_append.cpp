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

// Puts a file back as it was before a write of `size` bytes at `offset`:
// `overwritten` is what those bytes replaced, and the file is cut back to
// `oldSize`. False when the file could not be put back.
bool undoWrite(File& file, int64_t offset, std::string_view overwritten, int64_t oldSize) {
  bool restored = overwritten.empty() ||
                  (file.seek(offset) && file.write(overwritten.data(), overwritten.size()) && file.flush());
  return file.truncate(oldSize) && restored;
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
  // Each write is flushed, and a failed one is undone (platform::writeRecordsAt);
  // a failed index or journal write also takes the text record back out, so a
  // refused message leaves the area's files as they were: no text record that
  // nothing points at, no partial record at the end of either file.
  constexpr std::string_view kTextFileEnd("\0\0", 2);  // the two zero bytes that close the text file
  const int64_t textSize = text.size();
  const std::string textOverwritten(kTextFileEnd.substr(0, size_t(textSize - offset)));
  std::string textBytes = record.bytes;
  textBytes += kTextFileEnd;
  if (!platform::writeRecordsAt(text, offset, {reinterpret_cast<const uint8_t*>(textBytes.data()), textBytes.size()}))
    return cannotWrite(textFile.name);

  IndexRecord entry = record.index;
  entry.textOffset = int32_t(offset);
  std::array<uint8_t, kIndexRecordSize> entryBytes;
  entry.store(entryBytes.data());
  const int64_t entryOffset = int64_t(*number) * int64_t(kIndexRecordSize);
  const int64_t indexSize = index.size();
  std::array<uint8_t, kIndexRecordSize> oldEntry{};
  const size_t oldEntryBytes = size_t(std::clamp<int64_t>(indexSize - entryOffset, 0, int64_t(kIndexRecordSize)));
  if (oldEntryBytes && !(index.seek(entryOffset) && index.readExact(oldEntry.data(), oldEntryBytes))) {
    undoWrite(text, offset, textOverwritten, textSize);
    return cannotWrite(indexFile.name);
  }
  if (!platform::writeRecordsAt(index, entryOffset, entryBytes)) {
    undoWrite(text, offset, textOverwritten, textSize);
    return cannotWrite(indexFile.name);
  }

  if (place.noteInJournal) {
    if (Outcome journal = appendJournalRecord(base, record.storedTo, area, *number); !journal) {
      // An index record that cannot be put back keeps its text record: the
      // message stays whole, only unnoted in the journal.
      if (undoWrite(index, entryOffset, {reinterpret_cast<const char*>(oldEntry.data()), oldEntryBytes}, indexSize))
        undoWrite(text, offset, textOverwritten, textSize);
      return journal.refusal();
    }
  }
  // Everything went out with the flushes; closing has nothing left to lose.
  index.close();
  text.close();
  return number;
}

}  // namespace msgbase
