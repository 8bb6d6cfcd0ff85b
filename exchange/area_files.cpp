#include "exchange/area_files.h"

#include <unistd.h>

#include <array>

#include "msgbase/area_files.h"
#include "msgbase/base.h"
#include "msgbase/record_append.h"
#include "msgbase/record_encoding.h"

namespace exchange {

using msgbase::kIndexRecordSize;
using platform::File;
using platform::FileMode;

namespace {

msgbase::EncodedRecord encoded(const StoredMessage& m) {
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

bool syncFile(File& file) { return file && file.flush() && ::fsync(::fileno(file.stream())) == 0; }

bool syncAreaFiles(msgbase::Base& base, int area) {
  File text = File::open(msgbase::textFileName(base, area), FileMode::read);
  File index = File::open(msgbase::indexFileName(base, area), FileMode::read);
  return (!text || ::fsync(::fileno(text.stream())) == 0) && (!index || ::fsync(::fileno(index.stream())) == 0);
}

msgbase::Result<int> appendStoredMessage(msgbase::Base& base, int area, const StoredMessage& message, bool personal) {
  msgbase::AppendPlace place;
  place.noteInJournal = personal;
  return msgbase::appendRecord(base, area, encoded(message), place);
}

msgbase::Outcome replaceStoredMessage(msgbase::Base& base, int area, int message, const StoredMessage& m) {
  msgbase::AppendPlace place;
  place.slot = message;
  place.noteInJournal = false;
  msgbase::Result<int> replaced = msgbase::appendRecord(base, area, encoded(m), place);
  if (!replaced) return replaced.refusal();
  return msgbase::Done{};
}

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
  if (!index || message < 0 || !index.seek(int64_t(message) * int64_t(kIndexRecordSize)) ||
      !index.readExact(bytes.data(), bytes.size()))
    return std::nullopt;
  msgbase::IndexRecord record;
  record.load(bytes.data());
  return record;
}

bool setReplyLinks(msgbase::Base& base, int area, int message, int16_t replyTo, int16_t nextReply) {
  auto record = readIndexEntry(base, area, message);
  if (!record) return false;
  record->replyTo = replyTo;
  record->nextReply = nextReply;
  std::array<uint8_t, kIndexRecordSize> bytes;
  record->store(bytes.data());
  File index = File::open(msgbase::indexFileName(base, area), FileMode::update);
  msgbase::noteAreaFilesChanged(base);
  return index && index.seek(int64_t(message) * int64_t(kIndexRecordSize)) && index.write(bytes.data(), bytes.size()) &&
         index.close();
}

bool setStatusBits(msgbase::Base& base, int area, const std::vector<int>& messages, uint16_t bits) {
  if (messages.empty()) return true;
  File index = File::open(msgbase::indexFileName(base, area), FileMode::update);
  if (!index) return false;
  // The index is changed in memory and written back in one piece.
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
  ok = index.seek(0) && index.write(entries.data(), entries.size()) && ok;
  ok = syncFile(index) && ok;
  return index.close() && ok;
}

}  // namespace exchange
