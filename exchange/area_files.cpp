#include "exchange/area_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <limits>
#include <span>

#include "msgbase/area_files.h"
#include "msgbase/base_lock.h"
#include "msgbase/base.h"
#include "msgbase/base_scan.h"
#include "platform/dos_path.h"
#include "msgbase/message_writer.h"
#include "msgbase/pointers.h"
#include "msgbase/record_append.h"
#include "msgbase/record_encoding.h"
#include "platform/record_file.h"

namespace exchange {

using msgbase::kIndexRecordSize;
using platform::File;
using platform::FileMode;

namespace {

// The record as the writer encodes a complete message: nothing is added.
msgbase::EncodedRecord encoded(const StoredMessage& m) {
  // The text offset of m.index is not passed on: write() and replaceAll() set it when the record's
  // place is known.
  msgbase::CompleteMessage complete;
  complete.header = m.header;
  complete.date = m.date;
  complete.toName = m.toName;
  complete.fromName = m.fromName;
  complete.subject = m.subject;
  complete.text = m.text;
  complete.status = m.index.status;
  complete.replyTo = m.index.replyTo;
  complete.nextReply = m.index.nextReply;
  return msgbase::encodeRecord(complete);
}

}  // namespace


namespace {

msgbase::Refusal cannotWrite(const std::string& name) {
  return msgbase::refusal(msgbase::Status::writeFailure, "I cannot write " + name);
}

File openOrCreate(const std::string& host) {
  if (platform::fileExists(host)) return File::openHost(host, FileMode::update);
  return File::openHost(host, FileMode::createUpdate);
}

// Where the next record goes: over the two zeros that close the text file, or
// after its last byte when it does not end with them.
int64_t nextRecordOffset(File& text) {
  // A file of 1000 bytes ending in two zeros gives 998, so the next record covers them; without
  // them it gives 1000. A failed read of the tail also falls back to the size, so nothing stored
  // is overwritten.
  int64_t size = text.size();
  if (size < 2) return size;
  std::array<uint8_t, 2> tail{};
  if (text.seek(size - 2) && text.readExact(tail.data(), 2) && tail[0] == 0 && tail[1] == 0) return size - 2;
  return size;
}

}  // namespace

namespace {

// Reads bytes as they are on the disk now, past what the held stream buffered
// (another program may have changed them since).
bool readPastBuffer(File& held, int64_t position, std::span<uint8_t> bytes) {
  if (!held.flush()) return false;
  return ::pread(::fileno(held.stream()), bytes.data(), bytes.size(), off_t(position)) == ssize_t(bytes.size());
}

// True when a record appended at the text file's end would become part of a
// message the index names: an index record names bytes past the end (the
// file was cut, say), or the record it names last is not whole.
bool namesBytesPastTheEnd(File& index, File& text) {
  const int64_t textEnd = text.size();
  std::vector<uint8_t> entries(size_t(std::max<int64_t>(index.size(), 0)));
  if (!index.seek(0) || !index.readExact(entries.data(), entries.size())) return true;
  int64_t last = -1;
  for (size_t at = 0; at + kIndexRecordSize <= entries.size(); at += kIndexRecordSize) {
    msgbase::IndexRecord entry;
    entry.load(entries.data() + at);
    if (entry.textOffset < 0 || entry.textOffset >= textEnd) return true;
    last = std::max<int64_t>(last, entry.textOffset);
  }
  if (last < 0) return false;
  std::vector<uint8_t> tail(size_t(textEnd - last));
  if (!readPastBuffer(text, last, tail)) return true;
  const msgbase::TextRecordExtent extent = msgbase::textRecordAt(tail, 0);
  return extent.outcome != msgbase::TextRecordExtent::whole || last + int64_t(extent.end) > nextRecordOffset(text);
}

msgbase::Refusal damagedArea() { return msgbase::refusal(msgbase::Status::damaged, "Quorvex corrupted!"); }

}  // namespace

void AreaAppender::openFiles(int area, HeldArea& held) {
  held.indexHost = platform::hostPath(msgbase::indexFileName(base_, area));
  held.textHost = platform::hostPath(msgbase::textFileName(base_, area));
  held.index = openOrCreate(held.indexHost);
  held.text = openOrCreate(held.textHost);
}

AreaAppender::HeldArea* AreaAppender::open(int area) {
  auto found = areas_.find(area);
  if (found != areas_.end()) return &found->second;
  // Few areas are open at once; a toss into very many areas closes some.
  if (areas_.size() >= 64) flush(false);
  HeldArea held;
  openFiles(area, held);
  if (!held.index || !held.text) return nullptr;
  held.count = int(std::min<int64_t>(held.index.size() / int64_t(kIndexRecordSize), INT32_MAX));
  held.nextOffset = nextRecordOffset(held.text);
  held.damaged = namesBytesPastTheEnd(held.index, held.text);
  return &areas_.emplace(area, std::move(held)).first->second;
}

namespace {

// True when the name now leads to another file than the one held open: a
// purge, say, put new files in place of the old ones.
bool replacedUnder(File& held, const std::string& host) {
  struct stat open {}, named {};
  if (::fstat(::fileno(held.stream()), &open) != 0) return true;
  // Files are put in place by a rename, which unlinks the one held: a file
  // still linked is, in practice, the one its name leads to, and costs no
  // look-up of the name.
  if (open.st_nlink > 0) return false;
  if (::stat(host.c_str(), &named) != 0) return true;
  return open.st_ino != named.st_ino || open.st_dev != named.st_dev;
}

}  // namespace

void AreaAppender::refresh(int area, HeldArea& a) {
  // Under the same lock nobody else wrote since the last look.
  if (a.refreshedAtLock == base_.locks.taken && a.refreshedAtLock != 0 && a.index && a.text) return;
  if (replacedUnder(a.index, a.indexHost) || replacedUnder(a.text, a.textHost)) {
    a.index.close();
    a.text.close();
    openFiles(area, a);
    a.rewound = false;
    if (!a.index || !a.text) return;
    a.nextOffset = nextRecordOffset(a.text);
    a.damaged = namesBytesPastTheEnd(a.index, a.text);
  }
  struct stat index {}, text {};
  if (::fstat(::fileno(a.index.stream()), &index) != 0 || ::fstat(::fileno(a.text.stream()), &text) != 0) return;
  a.count = int(std::min<int64_t>(index.st_size / int64_t(kIndexRecordSize), INT32_MAX));
  if (!a.rewound && text.st_size != a.nextOffset + 2) a.nextOffset = nextRecordOffset(a.text);
  a.refreshedAtLock = base_.locks.taken;
}

msgbase::Result<AreaAppender::Position> AreaAppender::position(int area) {
  HeldArea* a = open(area);
  if (a) refresh(area, *a);
  if (!a || !a->index || !a->text) return cannotWrite(msgbase::textFileName(base_, area));
  if (a->damaged) return damagedArea();
  return Position{a->count, a->nextOffset};
}

// The file is not cut; the old bytes stay until the next record covers them. An offset at or past
// the current one, or a negative one, is ignored.
void AreaAppender::rewindText(int area, int64_t offset) {
  HeldArea* a = open(area);
  if (!a) return;
  refresh(area, *a);
  if (offset >= 0 && offset < a->nextOffset) {
    a->nextOffset = offset;
    a->rewound = true;
  }
}

bool AreaAppender::holds(int area, int number, int64_t textOffset, const StoredMessage& m) {
  HeldArea* a = open(area);
  if (!a) return false;
  refresh(area, *a);
  std::array<uint8_t, kIndexRecordSize> entryBytes;
  if (number < 0 || number >= a->count ||
      !readPastBuffer(a->index, int64_t(number) * int64_t(kIndexRecordSize), entryBytes))
    return false;
  msgbase::IndexRecord entry;
  entry.load(entryBytes.data());
  if (entry.textOffset != textOffset) return false;
  const std::string expected = encoded(m).bytes;
  std::vector<uint8_t> stored(expected.size());
  return readPastBuffer(a->text, textOffset, stored) && std::memcmp(stored.data(), expected.data(), stored.size()) == 0;
}

msgbase::Outcome AreaAppender::write(int area, HeldArea& a, int number, const msgbase::EncodedRecord& record,
                                     bool personal) {
  if (a.nextOffset + int64_t(record.bytes.size()) + 2 > std::numeric_limits<int32_t>::max())
    return msgbase::refusal(msgbase::Status::areaFull, "the area's text file cannot take another message");
  msgbase::noteAreaFilesChanged(base_);
  const std::string indexName = msgbase::indexFileName(base_, area), textName = msgbase::textFileName(base_, area);
  if (msgbase::Outcome written = msgbase::writeAppendedRecord(base_, area, {a.index, indexName}, {a.text, textName},
                                                              a.nextOffset, number, record, personal);
      !written)
    return written;
  a.nextOffset += int64_t(record.bytes.size());
  // A record written again over what a stopped run left ends the file.
  if (a.rewound && a.text.size() > a.nextOffset + 2) a.text.truncate(a.nextOffset + 2);
  a.rewound = false;
  stepDone();
  return msgbase::Done{};
}

msgbase::Result<int> AreaAppender::append(int area, const StoredMessage& m, bool personal) {
  // Both locks before anything is written; the count and the text position
  // are taken up under them.
  msgbase::Result<msgbase::BaseLock> areaLock = msgbase::lockArea(base_, area);
  if (!areaLock) return areaLock.refusal();
  msgbase::Result<msgbase::BaseLock> journalLock =
      personal ? msgbase::lockPointers(base_) : msgbase::Result<msgbase::BaseLock>(msgbase::BaseLock());
  if (!journalLock) return journalLock.refusal();
  HeldArea* a = open(area);
  if (!a) return cannotWrite(msgbase::textFileName(base_, area));
  refresh(area, *a);
  if (a->damaged) return damagedArea();
  if (a->count >= msgbase::kMaxMessagesPerArea)
    return msgbase::refusal(msgbase::Status::areaFull, "the area holds 32767 messages already");
  if (msgbase::Outcome written = write(area, *a, a->count, encoded(m), personal); !written) return written.refusal();
  return a->count++;
}

msgbase::Outcome AreaAppender::replace(int area, int message, const StoredMessage& m) {
  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base_, area);
  if (!lock) return lock.refusal();
  HeldArea* a = open(area);
  if (!a) return cannotWrite(msgbase::indexFileName(base_, area));
  refresh(area, *a);
  if (a->damaged) return damagedArea();
  // The entry as it is on the disk now (links may have changed since it was read).
  std::array<uint8_t, kIndexRecordSize> bytes;
  if (message < 0 || message >= a->count ||
      !readPastBuffer(a->index, int64_t(message) * int64_t(kIndexRecordSize), bytes))
    return msgbase::refusal(msgbase::Status::noSuchMessage, "I can't find the message");
  msgbase::EncodedRecord record = encoded(m);
  record.index.load(bytes.data());
  return write(area, *a, message, record, false);
}

msgbase::Outcome AreaAppender::replaceAll(int area, const std::vector<Replacement>& replacements) {
  if (replacements.empty()) return msgbase::Done{};
  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base_, area);
  if (!lock) return lock.refusal();
  HeldArea* a = open(area);
  if (!a) return cannotWrite(msgbase::indexFileName(base_, area));
  refresh(area, *a);
  if (a->damaged) return damagedArea();
  const std::string indexName = msgbase::indexFileName(base_, area), textName = msgbase::textFileName(base_, area);
  std::vector<uint8_t> entries(size_t(a->count) * kIndexRecordSize);
  if (!readPastBuffer(a->index, 0, entries)) return cannotWrite(indexName);
  // The text records one after the other, closed by the two zeros ...
  int64_t offset = a->nextOffset;
  std::string records;
  for (const Replacement& r : replacements) {
    if (r.message < 0 || r.message >= a->count)
      return msgbase::refusal(msgbase::Status::noSuchMessage, "I can't find the message");
    std::string bytes = encoded(r.stored).bytes;
    if (offset + int64_t(bytes.size()) + 2 > std::numeric_limits<int32_t>::max())
      return msgbase::refusal(msgbase::Status::areaFull, "the area's text file cannot take another message");
    msgbase::IndexRecord entry;
    entry.load(entries.data() + size_t(r.message) * kIndexRecordSize);
    entry.textOffset = int32_t(offset);
    entry.store(entries.data() + size_t(r.message) * kIndexRecordSize);
    offset += int64_t(bytes.size());
    records += bytes;
  }
  records.append(2, '\0');
  msgbase::noteAreaFilesChanged(base_);
  const std::optional<platform::RecordWrite> textWrite = platform::writeRecordsUndoably(
      a->text, a->nextOffset, {reinterpret_cast<const uint8_t*>(records.data()), records.size()});
  if (!textWrite) return cannotWrite(textName);
  stepDone();
  // ... then the index that points at them; a failed index takes them back out.
  if (!platform::writeRecordsAt(a->index, 0, entries)) {
    platform::undoRecordWrite(a->text, *textWrite);
    return cannotWrite(indexName);
  }
  a->nextOffset = offset;
  a->rewound = false;
  stepDone();
  return msgbase::Done{};
}

bool AreaAppender::flush(bool toDisk) {
  bool ok = true;
  for (auto& [area, a] : areas_) {
    if (toDisk) {
      // The call stands before "&& ok" so that it runs even after an earlier failure; the other
      // way round, one error would leave the remaining files unsynced or unclosed.
      ok = a.text.sync() && ok;
      ok = a.index.sync() && ok;
    }
    ok = a.text.close() && ok;
    ok = a.index.close() && ok;
  }
  areas_.clear();
  return ok;
}

// If the area cannot be opened, count() stays 0 and read() returns nothing. The count is taken
// once, here, so messages added later are not seen.
AreaReader::AreaReader(msgbase::Base& base, int area) {
  msgbase::Result<msgbase::OpenArea> opened = msgbase::OpenArea::open(base, area);
  if (!opened) return;
  area_.emplace(std::move(opened).value());
  count_ = area_->messageCount();
}

std::optional<StoredMessage> AreaReader::read(int message) {
  if (!area_ || message < 0 || message >= count_) return std::nullopt;
  msgbase::Result<msgbase::FetchedMessage> fetched = area_->fetch(message);
  if (!fetched) return std::nullopt;
  msgbase::FetchedMessage& f = *fetched;
  StoredMessage m;
  // The text offset is not filled in; a message read here and appended elsewhere gets a new one
  // from write().
  m.index.status = f.status;
  m.index.replyTo = f.replyTo;
  m.index.nextReply = f.nextReply;
  m.header.method = msgbase::kMethodPacked;
  m.header.attributes = f.attributes;
  m.header.origNet = f.fromAddress.address.net;
  m.header.origNode = f.fromAddress.address.node;
  m.header.destNet = f.toAddress.address.net;
  m.header.destNode = f.toAddress.address.node;
  m.header.destPoint = f.toAddress.address.point;
  m.date = std::move(f.date);
  // Gateway mail keeps the gateway's name, under which it is stored.
  m.toName = f.toGateway.empty() ? std::move(f.toName) : "UUCP";
  m.fromName = f.fromGateway.empty() ? std::move(f.fromName) : "UUCP";
  m.subject = std::move(f.subject);
  m.text = std::move(f.text);
  return m;
}

std::optional<msgbase::IndexRecord> readIndexEntry(msgbase::Base& base, int area, int message) {
  File index = File::open(msgbase::indexFileName(base, area), FileMode::read);
  std::array<uint8_t, kIndexRecordSize> bytes;
  // A number past the last entry is caught by the read, which finds too few bytes.
  if (!index || message < 0 || !index.seek(int64_t(message) * int64_t(kIndexRecordSize)) ||
      !index.readExact(bytes.data(), bytes.size()))
    return std::nullopt;
  msgbase::IndexRecord record;
  record.load(bytes.data());
  return record;
}

bool setReplyLinks(msgbase::Base& base, int area, int message, int16_t replyTo, int16_t nextReply) {
  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base, area);
  if (!lock) return false;
  auto record = readIndexEntry(base, area, message);
  if (!record) return false;
  record->replyTo = replyTo;
  record->nextReply = nextReply;
  std::array<uint8_t, kIndexRecordSize> bytes;
  record->store(bytes.data());
  File index = File::open(msgbase::indexFileName(base, area), FileMode::update);
  msgbase::noteAreaFilesChanged(base);
  return index && platform::writeRecordsAt(index, int64_t(message) * int64_t(kIndexRecordSize), bytes) &&
         index.close();
}

bool setStatusBits(msgbase::Base& base, int area, const std::vector<int>& messages, uint16_t bits) {
  if (messages.empty()) return true;
  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base, area);
  if (!lock) return false;
  File index = File::open(msgbase::indexFileName(base, area), FileMode::update);
  if (!index) return false;
  // The index is changed in memory and written back in one piece; a write
  // that fails puts back what it overwrote.
  std::vector<uint8_t> entries(size_t(std::max<int64_t>(index.size(), 0)));
  if (!index.seek(0) || !index.readExact(entries.data(), entries.size())) return false;
  bool ok = true;
  for (int message : messages) {
    size_t at = size_t(message) * kIndexRecordSize;
    if (message < 0 || at + kIndexRecordSize > entries.size()) {
      ok = false;
      continue;
    }
    msgbase::IndexRecord entry;
    entry.load(entries.data() + at);
    entry.status |= bits;
    entry.store(entries.data() + at);
  }
  msgbase::noteAreaFilesChanged(base);
  ok = platform::writeRecordsAt(index, 0, entries) && ok;
  ok = index.sync() && ok;
  return index.close() && ok;
}

}  // namespace exchange
