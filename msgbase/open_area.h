// One area of an open base, opened once and used for everything done with its
// messages: the count, an index record, the header texts a list shows, the
// whole message, the record as stored, the append of finished records and the
// changes of index records.
//
// The area's files stay open between calls and are closed when the handle
// goes; after any change of the base's area files (noteAreaFilesChanged) they
// are opened again before the next read. For appends and index changes the
// handle holds the files open for update too, so that storing thousands of
// messages looks their names up once: under a new lock it takes up what other
// programs appended meanwhile, and opens the files anew only when others were
// put in their place (a purge, a repair). The handle keeps the base by
// reference: it must not outlive it. Its area record is read anew at each
// call, so it is never a reference into the area-table window.
//
// A handle asked to guard against damage (guardAgainstDamage) takes no append
// to an area whose index names text past the end of its text file (the file
// was cut, say), or whose last indexed record is not whole ("Quorvex
// corrupted!"): a record appended there would be read as part of another
// message, and the repair mends it first. The mail exchange asks for it; a
// single post goes after whatever ends the file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
  uint16_t status = 0;      // of the index record
  uint16_t attributes = 0;  // MessageAttributes of the header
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
  // The message as stored, ready to be stored again: the record's own header
  // and texts with the index record's status and links. Refused as record().
  Result<CompleteMessage> storedMessage(int message);

  // Appends a finished record as appendRecord() does (record_append.h), with
  // the same refusals, through the files held open; its number.
  Result<int> append(const EncodedRecord& record, const AppendPlace& place = {});
  // From now on appends, text replacements and positions refuse a damaged area.
  void guardAgainstDamage() { out_.guarded = true; }
  // The number of messages and where the next text record goes, as taken up
  // under the area's lock, which the caller holds; refused when the files
  // cannot be opened or the area is damaged as above.
  struct AppendPosition {
    int count = 0;
    int64_t nextTextOffset = 0;
  };
  Result<AppendPosition> appendPosition();
  // Writes the next text record at `offset` (before the current end), over
  // what a stopped append left there.
  void rewindText(int64_t offset);
  // True when message `number` is `record` stored at `textOffset`: its index
  // record points there and the bytes there are the record's own.
  bool holds(int number, int64_t textOffset, const EncodedRecord& record);
  // Gives messages new text records, keeping their numbers, links and status:
  // the records in one write at the end of the text file, then the stretch of
  // the index from the first of the messages to the last in one write. The old
  // records stay with nothing pointing at them.
  Outcome replaceTexts(const std::vector<std::pair<int, EncodedRecord>>& records);
  // The index record of a message as it is on the disk now, and its rewrite in
  // place ("I can't rewrite the message header" when it fails).
  Result<IndexRecord> currentIndexRecord(int message);
  Outcome rewriteIndexRecord(int message, const IndexRecord& record);
  // Sets status bits in the index records of some messages in one write and
  // puts the index on the disk.
  Outcome setStatusBits(const std::vector<int>& messages, uint16_t bits);
  // Asks the system to start putting what was written on the disk, without
  // waiting: a long run of writes then leaves flush() little to wait for.
  void startWriteBack();
  // Puts what was written on the disk (unless `toDisk` is false) and closes
  // the files held for update; false when that failed.
  bool flush(bool toDisk = true);

 private:
  OpenArea(Base& base, int area) : base_(&base), area_(area) {}
  // The files held for update, opened or taken up anew under the current lock;
  // `create` makes missing ones.
  Outcome writable(bool create);
  // The index record of a message and the bytes of its record.
  Result<std::pair<IndexRecord, RecordBytes>> recordBytes(int message);
  Base* base_;
  int area_;
  AreaFiles files_;
  AppendFiles out_;
};

}  // namespace msgbase
