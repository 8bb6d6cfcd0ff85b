// Reading a base's files for its integrity check and its repair (tables and
// indexes whole, text files in blocks): the extent of each record of an area's
// text file, and what an area's two files hold as the check sees them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "msgbase/message_index.h"
#include "msgbase/read_ahead.h"
#include "platform/dos_file.h"

namespace msgbase {

struct Base;

// A whole file, or nothing when it is missing. A file that exists but cannot
// be opened or read whole, or anything else under its name (a directory),
// ends the program with "I cannot read %s: " and the system's reason: taking
// it for a missing or shorter one would make a repair write over it.
std::optional<std::vector<uint8_t>> readWholeFile(Base& base, const std::string& dosName);
// Ends the program with "I cannot read %s: " and the system's reason.
[[noreturn]] void cannotRead(Base& base, const std::string& dosName);
// The same into `bytes`, which keeps its storage for the next file: a check of
// many areas reads each into the memory of the one before. False when missing.
bool readWholeFileInto(Base& base, const std::string& dosName, std::vector<uint8_t>& bytes);

// Where a record of the text file ends and what it holds, or why it is no
// whole record.
// The longest addressee a text record is read with here, as the journal keeps it.
constexpr size_t kMaxToName = 35;

struct TextRecordExtent {
  enum Outcome { whole, outsideFile, unknownMethod, cutShort } outcome = whole;
  size_t end = 0;       // just after the record's last byte, when whole
  uint16_t method = 0;
  std::string toName;   // the addressee as stored, at most kMaxToName characters
  std::string headerTexts;  // date, addressee, sender and subject as stored, each ended by its zero
  // Why a whole record is not as the writer makes them, or nothing: header
  // texts no longer than a reader keeps, and a text that unpacks whole into a
  // reader's buffer with only escapes the packer writes (0x80 followed by 1 to 128).
  const char* unreadable = nullptr;
  bool readsWhole() const { return outcome == whole && !unreadable; }
};

// The record at `offset` of a text file's bytes: the 14-byte header, the four
// zero-terminated header texts and the text, plain up to its zero or packed up
// to its 0x00 (an escape byte takes the next byte with it).
// toName and headerTexts are left empty unless `withTexts`.
TextRecordExtent textRecordAt(std::span<const uint8_t> text, int64_t offset, bool withTexts = true);

// The bytes of a text file as the check reads them: read ahead from the open
// file in blocks that stay in the processor's cache, so that a pass over a
// file of many megabytes costs about what reading it costs. The size is taken
// once; a read that fails gives fewer bytes and is told by readFailed().
class TextBytes {
 public:
  explicit TextBytes(platform::File& file);

  size_t size() const { return size_; }
  // At least min(length, size() - offset) bytes from `offset`, often more.
  std::span<const uint8_t> at(size_t offset, size_t length);
  bool readFailed() const { return file_.readFailed(); }

 private:
  platform::File& file_;
  size_t size_ = 0;
  ReadAhead ahead_;
};

// textRecordAt over the bytes of a TextBytes.
TextRecordExtent textRecordAt(TextBytes& text, int64_t offset, bool withTexts = true);

// The two files of one area as found on disk: the index read whole, the text
// file opened.
struct AreaFileBytes {
  bool indexFound = false;
  bool textFound = false;
  std::vector<IndexRecord> index;  // its whole records
  size_t indexTailBytes = 0;       // of a partial record after them
  std::vector<uint8_t> indexBytes;  // the index file as read
  platform::File textFile;         // open when found
};

// Reads them into `files`, whose vectors keep their storage from area to area.
void readAreaFileBytes(Base& base, int area, AreaFileBytes& files);

// A text file walked record by record from the places where a record is known
// to start: the start of the file and the records the index names. Records
// follow each other without gaps, so the end of one is the start of the next;
// a record that no index record names is taken only when it is whole as the
// writer makes them and ends no later than the next known start, so bytes
// inside another text or garbage are never taken for one (a whole record the
// writer cannot have made is passed over and kept). Other bytes are passed
// over up to the next known start, or up to the first place before it from
// which whole records lead exactly to it; behind the last known start they are
// the damaged end of the file.
struct UnindexedRecord {
  size_t offset = 0;
  std::string toName;  // the addressee as stored, at most kMaxToName characters
  std::string headerTexts;  // as TextRecordExtent has them
};

struct TextWalk {
  std::vector<UnindexedRecord> unindexed;  // whole records no index record names, in file order
  std::optional<size_t> damageAt;  // start of the bytes behind the last known start that are no whole record
  bool closed = true;              // the file ends with its two zero bytes
  size_t wholeEnd = 0;             // end of the last whole record (the place of the closing zeros)
};

// `indexed` holds the offsets of the whole records the index names, each with
// its end as textRecordAt found it, in any order.
struct KnownRecord {
  size_t offset = 0;
  size_t end = 0;
};
TextWalk walkTextFile(TextBytes& text, std::vector<KnownRecord> indexed);

}  // namespace msgbase
