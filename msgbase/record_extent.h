// Where a message's record ends in its area's text file.
//
// A record is the 14-byte MessageHeader, four zero-terminated texts (date,
// addressee, sender, subject) and the text: plain up to its zero byte, or
// packed up to the zero byte that ends it (an escape byte 0x80 takes the byte
// after it as its value, so only a zero outside an escape ends the text). The
// files hold no lengths, so the extent is found by reading the record through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "msgbase/message_index.h"
#include "platform/dos_file.h"

namespace msgbase {

struct MeasuredRecord {
  MessageHeader header;
  std::string date;    // the first of the four texts
  int64_t length = 0;  // of the whole record, the zero that ends its text included
};

// The record at `offset` of an open text file. Nothing when the offset lies
// outside the file or the header names a storage method other than plain and
// packed: then its end cannot be known. A record cut short by the end of the
// file ends there.
std::optional<MeasuredRecord> measureRecord(platform::File& text, int64_t offset);

}  // namespace msgbase
