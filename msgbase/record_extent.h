// Where a message's record ends in its area's text file.
//
// A record is the 14-byte MessageHeader, four zero-terminated texts (date,
// addressee, sender, subject) and the text: plain up to its zero byte, or
// packed up to the zero byte that ends it (an escape byte 0x80 takes the byte
// after it as its value, so only a zero outside an escape ends the text). The
// files hold no lengths, so the extent is found by reading the record through.
// Whatever its escapes, a packed text ends at its first zero byte: an escape
// followed by zero ends it too. So every record ends just after the fifth zero
// byte behind its header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "msgbase/message_index.h"
#include "msgbase/read_ahead.h"
#include "platform/dos_file.h"

namespace msgbase {

struct MeasuredRecord {
  MessageHeader header;
  std::string date;    // the first of the four texts, when asked for
  int64_t length = 0;  // of the whole record, the zero that ends its text included
};

// Measures the records of an open text file, reading it ahead in large
// blocks: a pass over every record in turn costs a read per block, not per
// record. The file's size is taken once; it must not change meanwhile.
class RecordMeasurer {
 public:
  explicit RecordMeasurer(platform::File& text);
  // The record at `offset`. Nothing when the offset lies outside the file or
  // the header names a storage method other than plain and packed: then its
  // end cannot be known. A record cut short by the end of the file ends there.
  // The date is left empty unless asked for.
  std::optional<MeasuredRecord> at(int64_t offset, bool withDate);

 private:
  platform::File& text_;
  int64_t size_;
  ReadAhead ahead_;
};

}  // namespace msgbase
