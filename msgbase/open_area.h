// One area of an open base, opened once and used for everything done with its
// messages: the count, an index record, the header texts a list shows, the
// whole message, and the append of a finished record.
//
// The area's files stay open between calls and are closed when the handle
// goes; after any change of the base's area files (noteAreaFilesChanged) they
// are opened again before the next read. The handle keeps the base by
// reference: it must not outlive it. Its area record is read anew at each
// call, so it is never a reference into the area-table window.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/area_files.h"
#include "msgbase/area_record.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/message_record.h"
#include "msgbase/record_append.h"
#include "msgbase/result.h"

namespace msgbase {

struct Base;

// What a list shows of one message.
struct MessageSummary {
  uint16_t status = 0;  // of the index record
  std::string date;
  std::string toName;
  std::string fromName;
  std::string subject;
  bool deleted() const { return status & kStatusDeleted; }
};

class OpenArea {
 public:
  // Refuses an area that does not exist ("%d is not a valid area number").
  static Result<OpenArea> open(Base& base, int area);

  int number() const { return area_; }
  AreaRecord record() const;

  // Opens both files now: "Quorvex corrupted!" when either cannot be.
  Outcome openFiles();
  // The number of index records; 0 when the area has no index file.
  int messageCount();
  // The index record of a message, refused as readIndexRecord words it.
  Result<IndexRecord> indexRecord(int message);
  // The status and header texts of a message, without its text: "I can't find
  // the message" for a message the index does not hold; empty texts when the
  // record lies beyond the end of the text file.
  Result<MessageSummary> summary(int message);
  // The whole message, refused as fetchHeldMessage words it.
  Result<FetchedMessage> fetch(int message);
  // The record as stored (header, texts, the text unpacked, or only its start
  // as decodeRecord reads it), without the addresses a fetch works out: for scans over
  // every message. Refused as summary() words it, or as damaged when stored
  // in an unknown way.
  Result<MessageRecord> record(int message, size_t textLimit = kMaxUnpackedText);
  // The same into `record`, reusing its texts' storage.
  Outcome readRecord(int message, size_t textLimit, MessageRecord& record);
  // Only the start of the text, as decodeTextStart reads it.
  Result<std::string> textStart(int message, size_t textLimit);
  // Reads the area's files ahead in blocks of `bytes` from now on, for a scan
  // that reads every message in turn.
  void readAheadInBlocksOf(size_t bytes);
  // Appends a finished record as a new message; its number.
  Result<int> append(const EncodedRecord& record);

 private:
  OpenArea(Base& base, int area) : base_(&base), area_(area) {}
  // The index record of a message and the bytes of its record.
  Result<std::pair<IndexRecord, RecordBytes>> recordBytes(int message);
  Base* base_;
  int area_;
  AreaFiles files_;
};

}  // namespace msgbase
