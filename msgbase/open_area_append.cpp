// The writing side of the open-area handle: appends, text replacements and
// index changes through the area's files held open for update.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "msgbase/area_files.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/open_area.h"
#include "msgbase/base_scan.h"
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

Refusal damagedArea() { return refusal(Status::damaged, "Quorvex corrupted!"); }

// Where the next record goes in a text file of `size` bytes: over the two zero
// bytes that close it, or at its very end when it does not end with them (a
// damaged or foreign file keeps every byte of its last record). Nothing when
// the end cannot be read.
std::optional<int64_t> newRecordOffset(File& text, int64_t size) {
  if (size < 2) return size;
  std::array<uint8_t, 2> tail{};
  if (text.readAt(size - 2, tail.data(), tail.size()) != tail.size()) return std::nullopt;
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

// Reads bytes as they are on the disk now, past what the held stream buffered
// (another program may have changed them since).
bool readPastBuffer(File& held, int64_t position, std::span<uint8_t> bytes) {
  return held.readAt(position, bytes.data(), bytes.size()) == bytes.size();
}

// True when a record appended at `nextOffset` would become part of a message
// the index names: an index record names bytes past the end (the file was
// cut, say), or the record it names last is not whole.
bool namesBytesPastTheEnd(AppendFiles& w) {
  if (!w.index) return false;
  File& index = w.index;
  File& text = w.text;
  const int64_t textEnd = w.textSize;
  const int64_t nextOffset = w.nextOffset;
  std::vector<uint8_t> entries(size_t(std::max<int64_t>(w.indexSize, 0)));
  if (!readPastBuffer(index, 0, entries)) return true;
  int64_t last = -1;
  for (size_t at = 0; at + kIndexRecordSize <= entries.size(); at += kIndexRecordSize) {
    IndexRecord entry;
    entry.load(entries.data() + at);
    if (entry.textOffset < 0 || entry.textOffset >= textEnd) return true;
    last = std::max<int64_t>(last, entry.textOffset);
  }
  if (last < 0) return false;
  // No whole record is longer than this: one not ended within it is not whole.
  constexpr int64_t kLongestRecord = 256 * 1024;
  std::vector<uint8_t> tail(size_t(std::min(textEnd - last, kLongestRecord)));
  if (!readPastBuffer(text, last, tail)) return true;
  const TextRecordExtent extent = textRecordAt(tail, 0);
  return extent.outcome != TextRecordExtent::whole || last + int64_t(extent.end) > nextOffset;
}

// The length of a held file as the system has it now, 0 for one not held;
// nothing when it cannot be looked at.
std::optional<struct stat> heldStatus(File& held) {
  if (!held) return std::optional<struct stat>(std::in_place);
  return held.status();
}

// Opens an existing file for update, or creates it when `create`; an existing
// file that cannot be opened is never created anew, which would empty it.
bool openHeld(File& file, const std::string& host, bool create) {
  if (file) return true;
  if (platform::fileExists(host)) file = File::openHost(host, FileMode::update);
  else if (create) file = File::openHost(host, FileMode::createUpdate);
  else return true;
  return bool(file);
}

}  // namespace

namespace {

// The held files taken up under the current lock (opened, or looked at anew);
// `create` makes missing ones.
Outcome takeUp(Base& base, int area, AppendFiles& w, bool create) {
  // Under the same lock nobody else wrote since the last look, and no other
  // handle of this process changed an area's files.
  if (w.refreshedAtLock != 0 && w.refreshedAtLock == base.locks.taken &&
      w.changesSeen == areaChangeCounts(base, area) && w.index && w.text)
    return Done{};
  if (w.indexName.empty()) {
    w.indexName = indexFileName(base, area);
    w.textName = textFileName(base, area);
    w.indexHost = platform::hostPath(w.indexName);
    w.textHost = platform::hostPath(w.textName);
  }
  // One look at each held file tells both whether it was replaced and what
  // others appended to it.
  std::optional<struct stat> index = heldStatus(w.index), text = heldStatus(w.text);
  bool reopened = !w.index || !w.text;
  if (!reopened && (!index || !text || platform::leadsElsewhere(*index, w.indexHost) ||
                     platform::leadsElsewhere(*text, w.textHost))) {
    w.index.close();
    w.text.close();
    w.indexHost = platform::hostPath(w.indexName);
    w.textHost = platform::hostPath(w.textName);
    reopened = true;
  }
  if (reopened) {
    if (!openHeld(w.index, w.indexHost, create)) return cannotOpen(w.indexName);
    if (!openHeld(w.text, w.textHost, create)) return cannotOpen(w.textName);
    index = heldStatus(w.index);
    text = heldStatus(w.text);
  }
  if (!index || !text) return cannotOpen(w.textName);
  w.indexSize = index->st_size;
  w.textSize = text->st_size;
  w.count = int(std::min<int64_t>(w.indexSize / int64_t(kIndexRecordSize), INT32_MAX));
  // The end is read once under each lock: another program may have changed
  // it, in length or in place.
  if (reopened || !w.rewound) {
    const std::optional<int64_t> next = w.text ? newRecordOffset(w.text, w.textSize) : 0;
    if (!next) return cannotOpen(w.textName);
    w.nextOffset = *next;
    w.rewound = false;
    w.closedAtNext = w.textSize == w.nextOffset + 2;
  }
  if (reopened) w.damaged = w.guarded && namesBytesPastTheEnd(w);
  // Files not made yet are looked for again at the next call.
  w.refreshedAtLock = w.index && w.text ? base.locks.taken : 0;
  w.changesSeen = areaChangeCounts(base, area);
  return Done{};
}

// Notes a change of the area's files made through the held ones: other
// handles read them anew, these stay as they are.
void noteOwnChange(Base& base, int area, AppendFiles& w) {
  noteAreaFilesChanged(base, area);
  w.changesSeen = areaChangeCounts(base, area);
}

Result<int> appendHeld(Base& base, int area, AppendFiles& w, const EncodedRecord& record, const AppendPlace& place) {
  if (Outcome exists = checkArea(base, area); !exists) return exists.refusal();
  // The count and the text position are read under the locks, and both are
  // taken before anything is written, so a busy base leaves nothing half-done.
  Result<BaseLock> areaLock = lockArea(base, area);
  if (!areaLock) return areaLock.refusal();
  Result<BaseLock> journalLock = place.noteInJournal ? lockPointers(base) : Result<BaseLock>(BaseLock());
  if (!journalLock) return journalLock.refusal();
  if (Outcome opened = takeUp(base, area, w, false); !opened) return opened.refusal();
  if (w.damaged) return damagedArea();
  Result<int> number = messageNumber(area, place.slot, w.count);
  if (!number) return number;
  if (w.nextOffset + int64_t(record.bytes.size()) + 2 > std::numeric_limits<int32_t>::max())
    return refusal(Status::areaFull, format("%s is too large to take another message", w.textName.c_str()));
  if (Outcome made = takeUp(base, area, w, true); !made) return made.refusal();
  if (place.beforeWriting) place.beforeWriting(*number);

  // Whatever happens from here, the area's files are no longer what a held
  // reading handle read.
  noteOwnChange(base, area, w);
  if (Outcome written = writeAppendedRecord(base, area, {w.index, w.indexName, w.indexSize},
                                            {w.text, w.textName, w.textSize, w.closedAtNext && !w.rewound},
                                            w.nextOffset, *number, record, place.noteInJournal);
      !written) {
    // What the undo left is taken up anew at the next append.
    w.refreshedAtLock = 0;
    return written.refusal();
  }
  w.nextOffset += int64_t(record.bytes.size());
  // A record written again over what a stopped run left ends the file.
  if (w.rewound && w.textSize > w.nextOffset + 2 && w.text.truncate(w.nextOffset + 2)) w.textSize = w.nextOffset + 2;
  w.rewound = false;
  w.closedAtNext = w.textSize == w.nextOffset + 2;
  if (*number == w.count) ++w.count;
  return number;
}

}  // namespace

Outcome OpenArea::writable(bool create) { return takeUp(*base_, area_, out_, create); }

Result<int> OpenArea::append(const EncodedRecord& record, const AppendPlace& place) {
  return appendHeld(*base_, area_, out_, record, place);
}

Result<OpenArea::AppendPosition> OpenArea::appendPosition() {
  if (Outcome opened = writable(true); !opened) return opened.refusal();
  if (out_.damaged) return damagedArea();
  return AppendPosition{out_.count, out_.nextOffset};
}

void OpenArea::rewindText(int64_t offset) {
  if (!writable(false)) return;
  if (offset >= 0 && offset < out_.nextOffset) {
    out_.nextOffset = offset;
    out_.rewound = true;
  }
}

bool OpenArea::holds(int number, int64_t textOffset, const EncodedRecord& record) {
  if (!writable(false) || !out_.index || !out_.text) return false;
  std::array<uint8_t, kIndexRecordSize> entryBytes;
  if (number < 0 || number >= out_.count ||
      !readPastBuffer(out_.index, int64_t(number) * int64_t(kIndexRecordSize), entryBytes))
    return false;
  IndexRecord entry;
  entry.load(entryBytes.data());
  if (entry.textOffset != textOffset) return false;
  std::vector<uint8_t> stored(record.bytes.size());
  return readPastBuffer(out_.text, textOffset, stored) &&
         std::memcmp(stored.data(), record.bytes.data(), stored.size()) == 0;
}

Outcome OpenArea::replaceTexts(const std::vector<std::pair<int, EncodedRecord>>& records) {
  if (records.empty()) return Done{};
  Result<BaseLock> lock = lockArea(*base_, area_);
  if (!lock) return lock.refusal();
  if (Outcome opened = writable(false); !opened) return opened.refusal();
  AppendFiles& w = out_;
  if (w.damaged) return damagedArea();
  if (!w.index || !w.text) return refusal(Status::noSuchMessage, "I can't find the message");
  // Only the stretch of the index from the first message to the last is read and written again.
  int first = w.count, last = -1;
  for (const auto& [message, record] : records) {
    if (message < 0 || message >= w.count) return refusal(Status::noSuchMessage, "I can't find the message");
    first = std::min(first, message);
    last = std::max(last, message);
  }
  const int64_t entriesAt = int64_t(first) * int64_t(kIndexRecordSize);
  std::vector<uint8_t> entries(size_t(last - first + 1) * kIndexRecordSize);
  if (!readPastBuffer(w.index, entriesAt, entries)) return cannotWriteAreaFile(w.indexName);
  // The text records one after the other, closed by the two zeros ...
  int64_t offset = w.nextOffset;
  std::string bytes;
  size_t length = 2;
  for (const auto& [message, record] : records) length += record.bytes.size();
  bytes.reserve(length);
  for (const auto& [message, record] : records) {
    if (offset + int64_t(record.bytes.size()) + 2 > std::numeric_limits<int32_t>::max())
      return refusal(Status::areaFull, format("%s is too large to take another message", w.textName.c_str()));
    uint8_t* at = entries.data() + size_t(message - first) * kIndexRecordSize;
    IndexRecord entry;
    entry.load(at);
    entry.textOffset = int32_t(offset);
    entry.store(at);
    offset += int64_t(record.bytes.size());
    bytes += record.bytes;
  }
  bytes.append(2, '\0');
  const bool heldCurrent = files_.area == area_ && files_.openedAtChange == base_->areaFileChanges;
  noteOwnChange(*base_, area_, w);
  const std::optional<platform::RecordWrite> textWrite = platform::writeRecordsUndoably(
      w.text, w.nextOffset, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, w.textSize);
  if (!textWrite) {
    w.refreshedAtLock = 0;
    return cannotWriteAreaFile(w.textName);
  }
  // ... then the index that points at them; a failed index takes them back out.
  if (!platform::writeRecordsUndoably(w.index, entriesAt, entries, w.indexSize)) {
    platform::undoRecordWrite(w.text, *textWrite);
    w.refreshedAtLock = 0;
    return cannotWriteAreaFile(w.indexName);
  }
  w.textSize = std::max(w.textSize, w.nextOffset + int64_t(bytes.size()));
  w.nextOffset = offset;
  w.rewound = false;
  w.closedAtNext = w.textSize == w.nextOffset + 2;
  // The files this handle reads are the ones just written, which only gained
  // records at the end and offsets in the index: they stay open, without what
  // they had read ahead, so a replacement in many steps costs no look-up of
  // their names at each step.
  if (heldCurrent) {
    files_.indexAhead.clear();
    files_.textAhead.clear();
    if (files_.index) files_.index.flush();
    if (files_.text) files_.text.flush();
    files_.openedAtChange = base_->areaFileChanges;
  }
  return Done{};
}

Result<IndexRecord> OpenArea::currentIndexRecord(int message) {
  if (Outcome opened = writable(false); !opened) return opened.refusal();
  if (message < 0) return refusal(Status::noSuchMessage, "the message doesn't exist");
  std::array<uint8_t, kIndexRecordSize> bytes;
  if (!out_.index || message >= out_.count ||
      !readPastBuffer(out_.index, int64_t(message) * int64_t(kIndexRecordSize), bytes))
    return refusal(Status::noSuchMessage, "I can't find the message");
  IndexRecord record;
  record.load(bytes.data());
  return record;
}

Outcome OpenArea::rewriteIndexRecord(int message, const IndexRecord& record) {
  Result<BaseLock> lock = lockArea(*base_, area_);
  if (!lock) return lock.refusal();
  if (Result<IndexRecord> current = currentIndexRecord(message); !current) return current.refusal();
  std::array<uint8_t, kIndexRecordSize> bytes;
  record.store(bytes.data());
  noteOwnChange(*base_, area_, out_);
  // The record is one of the count: the index keeps its length.
  const int64_t position = int64_t(message) * int64_t(kIndexRecordSize);
  if (!platform::writeRecordsUndoably(out_.index, position, bytes, out_.indexSize)) {
    out_.refreshedAtLock = 0;
    return refusal(Status::writeFailure, "I can't rewrite the message header");
  }
  return Done{};
}

Outcome OpenArea::setStatusBits(const std::vector<int>& messages, uint16_t bits) {
  if (messages.empty()) return Done{};
  Result<BaseLock> lock = lockArea(*base_, area_);
  if (!lock) return lock.refusal();
  if (Outcome opened = writable(false); !opened) return opened.refusal();
  AppendFiles& w = out_;
  if (!w.index) return cannotOpen(w.indexName);
  // The index is changed in memory and written back in one piece; a write
  // that fails puts back what it overwrote.
  std::vector<uint8_t> entries(size_t(w.count) * kIndexRecordSize);
  if (!readPastBuffer(w.index, 0, entries)) return cannotWriteAreaFile(w.indexName);
  bool all = true;
  for (int message : messages) {
    const size_t at = size_t(message) * kIndexRecordSize;
    if (message < 0 || at + kIndexRecordSize > entries.size()) {
      all = false;
      continue;
    }
    IndexRecord entry;
    entry.load(entries.data() + at);
    entry.status |= bits;
    entry.store(entries.data() + at);
  }
  noteOwnChange(*base_, area_, w);
  if (!platform::writeRecordsUndoably(w.index, 0, entries, w.indexSize) || !w.index.sync()) {
    w.refreshedAtLock = 0;
    return cannotWriteAreaFile(w.indexName);
  }
  if (!all) return refusal(Status::noSuchMessage, "I can't find the message");
  return Done{};
}

void OpenArea::startWriteBack() {
  if (out_.text) out_.text.startWriteBack();
  if (out_.index) out_.index.startWriteBack();
}

bool OpenArea::flush(bool toDisk) {
  AppendFiles& w = out_;
  bool ok = true;
  if (toDisk) {
    if (w.text) ok = w.text.sync() && ok;
    if (w.index) ok = w.index.sync() && ok;
  }
  if (w.text) ok = w.text.close() && ok;
  if (w.index) ok = w.index.close() && ok;
  w.refreshedAtLock = 0;
  return ok;
}

Result<int> appendRecord(Base& base, int area, const EncodedRecord& record, const AppendPlace& place) {
  if (Outcome exists = checkArea(base, area); !exists) return exists.refusal();
  // The files stay open in the base for the next append, to the same area:
  // storing message after message looks their names up once.
  AppendFiles& held = base.appendedArea;
  if (held.area != area || held.indexName != indexFileName(base, area)) {
    held = AppendFiles();
    held.area = area;
  }
  return appendHeld(base, area, held, record, place);
}

}  // namespace msgbase
