/*
 * Stores one finished record by writing text, index and journal in that order, keeping what is
 * needed to take the first two writes back. When a later step fails, the earlier writes are undone
 * newest first. The caller's recorded sizes, reached through the references in OpenAreaFile,
 * change only once every step has succeeded.
 */
#include "msgbase/record_append.h"

#include <algorithm>
#include <array>
#include <optional>

#include "msgbase/pointers.h"
#include "platform/format.h"
#include "platform/record_file.h"

namespace msgbase {

using platform::format;

Refusal cannotWriteAreaFile(const std::string& name) {
  return refusal(Status::writeFailure, format("I cannot write %s", name.c_str()));
}

Outcome writeAppendedRecord(Base& base, int area, OpenAreaFile index, OpenAreaFile text, int64_t offset, int number,
                            const EncodedRecord& record, bool noteInJournal) {
  using Bytes = std::span<const uint8_t>;
  // The length is given because a string_view built from the literal alone would stop at the first
  // zero and be empty.
  constexpr std::string_view kTextFileEnd("\0\0", 2);  // the two zero bytes that close the text file
  std::string textBytes = record.bytes;
  textBytes += kTextFileEnd;
  const Bytes textSpan(reinterpret_cast<const uint8_t*>(textBytes.data()), textBytes.size());
  // With offset 1000 and size 1002 the record overwrites just the closing zeros, so they are
  // passed along as the old bytes an undo puts back.
  const std::optional<platform::RecordWrite> textWrite =
      text.closedAtOffset && text.size == offset + int64_t(kTextFileEnd.size())
          ? platform::writeRecordsUndoably(text.file, offset, textSpan, text.size, std::string(kTextFileEnd))
          : platform::writeRecordsUndoably(text.file, offset, textSpan, text.size);
  if (!textWrite) return cannotWriteAreaFile(text.name);

  IndexRecord entry = record.index;
  entry.textOffset = int32_t(offset);
  std::array<uint8_t, kIndexRecordSize> entryBytes;
  entry.store(entryBytes.data());
  const std::optional<platform::RecordWrite> indexWrite = platform::writeRecordsUndoably(
      index.file, int64_t(number) * int64_t(kIndexRecordSize), entryBytes, index.size);
  if (!indexWrite) {
    platform::undoRecordWrite(text.file, *textWrite);
    return cannotWriteAreaFile(index.name);
  }
  if (noteInJournal) {
    if (Outcome journal = appendJournalRecord(base, record.storedTo, area, number); !journal) {
      // An index record that cannot be put back keeps its text record: the
      // message stays whole, only unnoted in the journal.
      if (platform::undoRecordWrite(index.file, *indexWrite)) platform::undoRecordWrite(text.file, *textWrite);
      return journal.refusal();
    }
  }
  text.size = std::max<int64_t>(text.size, offset + int64_t(textBytes.size()));
  // Replacing record 4 of 10 leaves the size alone; adding number 10 raises it to 11 records.
  index.size = std::max<int64_t>(index.size, int64_t(number + 1) * int64_t(kIndexRecordSize));
  return Done{};
}

}  // namespace msgbase
