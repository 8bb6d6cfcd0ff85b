// Reading one message's record from an area's text file: the binary header, the
// four header texts and the text itself, plain or packed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "msgbase/message_index.h"
#include "msgbase/pack.h"
#include "msgbase/result.h"
#include "platform/dos_file.h"

namespace msgbase {

struct Base;

// Longest header texts kept by a reader; longer ones are cut and their rest skipped.
constexpr size_t kDateMax = 20;
constexpr size_t kNameMax = 36;
constexpr size_t kSubjectMax = 72;
// Longest plain (unpacked) text that is read.
constexpr size_t kPlainTextMax = 29900;

// Reads a zero-terminated text of at most `count` characters into `text`.
// Returns 0 when the terminating zero was read; -1 when the text was cut at
// `count` characters or by the end of the stream, in which case, when `skip` is
// set, the rest up to and including the next zero byte is read and dropped.
int readHeaderText(std::string& text, platform::File& in, size_t count, bool skip);

struct MessageRecord {
  MessageHeader header;
  std::string date;
  std::string toName;
  std::string fromName;
  std::string subject;
  std::string text;  // unpacked, at most 29999 characters
};

// The bytes of a text file from the start of a record: at least `wanted` of
// them, or all that the file holds from there.
using RecordBytes = std::function<std::span<const uint8_t>(size_t wanted)>;

// The bytes of `file` from `textOffset`, read anew at each call.
RecordBytes fileBytesFrom(platform::File& file, int32_t textOffset);

// Decodes the record whose bytes `bytesFrom` gives, as readRecordAt. With a
// `textLimit` below kMaxUnpackedText only the start of the text is read: at
// most that many stored bytes of it (the start is enough for what its first
// lines hold).
Result<MessageRecord> decodeRecord(const RecordBytes& bytesFrom, size_t textLimit = kMaxUnpackedText);
// The same into `record`, whose texts keep their storage: a scan of many
// messages decodes each into one record without allocating for it.
Outcome decodeRecordInto(const RecordBytes& bytesFrom, size_t textLimit, MessageRecord& record);
// Only the start of a record's text, at most `textLimit` stored bytes of it,
// without the header texts: what a scan of every message's first lines needs.
Result<std::string> decodeTextStart(const RecordBytes& bytesFrom, size_t textLimit);

// Reads the record that starts at `textOffset`. A text stored in an unknown
// method (also what a record beyond the end of the file reads as) is refused as
// damaged with "unknown compression method". A file shorter than the record
// claims gives texts that end where the file ends.
Result<MessageRecord> readRecordAt(platform::File& textFile, int32_t textOffset);

// readRecordAt, ending the program through fatalError on its refusal.
MessageRecord readMessageRecord(Base& base, platform::File& textFile, int32_t textOffset);

// The date, addressee, sender and subject of the record at `textOffset`, and
// the attribute word of its header, without its text; empty texts when the
// file ends before the binary header does.
struct RecordHeaderTexts {
  std::string date, toName, fromName, subject;
  uint16_t attributes = 0;  // MessageAttributes
};
RecordHeaderTexts readRecordHeaderTexts(platform::File& textFile, int32_t textOffset);
// The same from the bytes that `bytesFrom` gives.
RecordHeaderTexts decodeRecordHeaderTexts(const RecordBytes& bytesFrom);

}  // namespace msgbase
