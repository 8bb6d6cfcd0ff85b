/*
 * Carries out the reading side of an area handle by passing the base, the area number and the
 * handle's own held files to the functions that do the file work. Calls that need a stored record
 * go through recordBytes(), which finds it by its index record, and differ in how much they
 * decode. A refusal from any step is handed on unchanged.
 */
#include "msgbase/open_area.h"

#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/message_record.h"

namespace msgbase {

// Only the area number is checked here; the constructor keeps the base and the number and opens no
// file.
Result<OpenArea> OpenArea::open(Base& base, int area) {
  if (Outcome exists = checkArea(base, area); !exists) return exists.refusal();
  return OpenArea(base, area);
}

AreaRecord OpenArea::record() const { return areaRecord(*base_, area_); }

Outcome OpenArea::openFiles() {
  if (Result<platform::File*> index = heldIndexFile(*base_, files_, area_); !index) return index.refusal();
  if (Result<platform::File*> text = heldTextFile(*base_, files_, area_); !text) return text.refusal();
  return Done{};
}

int OpenArea::messageCount() { return heldMessageCount(*base_, files_, area_); }

// The area is checked again at each call, so one that has ceased to exist since open() is refused
// before its index is read.
Result<IndexRecord> OpenArea::indexRecord(int message) {
  if (Outcome exists = checkArea(*base_, area_); !exists) return exists.refusal();
  return readHeldIndexRecord(*base_, files_, area_, message);
}

// The index record must come first, since its textOffset tells where the record lies in the text
// file. Both are returned because status and reply links are taken from the index record.
Result<std::pair<IndexRecord, RecordBytes>> OpenArea::recordBytes(int message) {
  Result<IndexRecord> index = indexRecord(message);
  if (!index) return index.refusal();
  Result<RecordBytes> bytes = heldRecordBytes(*base_, files_, area_, index->textOffset);
  if (!bytes) return bytes.refusal();
  return std::pair{*index, std::move(*bytes)};
}

// Decoding the header texts has no refusal of its own, so after recordBytes() succeeds a summary
// is always given.
Result<MessageSummary> OpenArea::summary(int message) {
  auto stored = recordBytes(message);
  if (!stored) return stored.refusal();
  RecordHeaderTexts texts = decodeRecordHeaderTexts(stored->second);
  MessageSummary summary;
  summary.status = stored->first.status;
  summary.attributes = texts.attributes;
  summary.date = std::move(texts.date);
  summary.toName = std::move(texts.toName);
  summary.fromName = std::move(texts.fromName);
  summary.subject = std::move(texts.subject);
  return summary;
}

Result<FetchedMessage> OpenArea::fetch(int message) { return fetchHeldMessage(*base_, files_, area_, message); }

Result<MessageRecord> OpenArea::record(int message, size_t textLimit) {
  auto stored = recordBytes(message);
  if (!stored) return stored.refusal();
  return decodeRecord(stored->second, textLimit);
}

// When the record's bytes cannot be had, `record` is left as it was and still holds the message
// read before.
Outcome OpenArea::readRecord(int message, size_t textLimit, MessageRecord& record) {
  auto stored = recordBytes(message);
  if (!stored) return stored.refusal();
  return decodeRecordInto(stored->second, textLimit, record);
}

Result<std::string> OpenArea::textStart(int message, size_t textLimit) {
  auto stored = recordBytes(message);
  if (!stored) return stored.refusal();
  return decodeTextStart(stored->second, textLimit);
}

void OpenArea::readAheadInBlocksOf(size_t bytes) {
  files_.indexAhead.setBlockBytes(bytes);
  files_.textAhead.setBlockBytes(bytes);
}

// Status and reply links are taken from the index record, the rest from the decoded record, whose
// texts are moved out and not copied.
Result<CompleteMessage> OpenArea::storedMessage(int message) {
  auto stored = recordBytes(message);
  if (!stored) return stored.refusal();
  Result<MessageRecord> decoded = decodeRecord(stored->second);
  if (!decoded) return decoded.refusal();
  CompleteMessage m;
  m.header = decoded->header;
  m.date = std::move(decoded->date);
  m.toName = std::move(decoded->toName);
  m.fromName = std::move(decoded->fromName);
  m.subject = std::move(decoded->subject);
  m.text = std::move(decoded->text);
  m.status = stored->first.status;
  m.replyTo = stored->first.replyTo;
  m.nextReply = stored->first.nextReply;
  return m;
}

}  // namespace msgbase
