// Reading a base's files whole for its integrity check and its repair: the
// extent of each record of an area's text file, and what an area's two files
// hold as the check sees them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "msgbase/message_index.h"

namespace msgbase {

struct Base;

// A whole file, or nothing when it is missing. A file that exists but cannot
// be opened or read whole ends the program with "I cannot read %s": taking it
// for a missing or shorter one would make a repair write over it.
std::optional<std::vector<uint8_t>> readWholeFile(Base& base, const std::string& dosName);

// Where a record of the text file ends and what it holds, or why it is no
// whole record.
struct TextRecordExtent {
  enum Outcome { whole, outsideFile, unknownMethod, cutShort } outcome = whole;
  size_t end = 0;       // just after the record's last byte, when whole
  uint16_t method = 0;
  std::string toName;   // the addressee as stored, at most 35 characters
};

// The record at `offset` of a text file's bytes: the 14-byte header, the four
// zero-terminated header texts and the text, plain up to its zero or packed up
// to its 0x00 (an escape byte takes the next byte with it).
TextRecordExtent textRecordAt(std::span<const uint8_t> text, int64_t offset);

// The two files of one area as found on disk.
struct AreaFileBytes {
  bool indexFound = false;
  bool textFound = false;
  std::vector<IndexRecord> index;  // its whole records
  size_t indexTailBytes = 0;       // of a partial record after them
  std::vector<uint8_t> text;
};

AreaFileBytes readAreaFileBytes(Base& base, int area);

// The text file's records behind the last one the index names: whole records
// that no index record points at, and where the bytes start that are neither a
// record nor the two closing zeros.
struct TextTail {
  std::vector<size_t> orphanRecords;  // offsets, in file order
  std::optional<size_t> damageAt;     // start of the bytes that are no whole record
  bool closed = true;                 // the file ends with its two zero bytes
  size_t wholeEnd = 0;                // end of the last whole record (the place of the closing zeros)
};

// `indexedEnd` is the end of the last whole record that the index names (0 when none).
TextTail textTailOf(std::span<const uint8_t> text, size_t indexedEnd);

}  // namespace msgbase
