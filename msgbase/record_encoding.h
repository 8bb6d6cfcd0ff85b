// The second step of storing a message: the bytes of its record in the area's
// text file and the index record that will point at them.
//
// The record is the 14-byte MessageHeader (method packed), the four header
// texts each closed by a zero, the leading lines written as they stand (bytes
// of 0x80 and above take the packed form's two-byte escape, zero bytes are
// dropped) and the text packed.
#pragma once

#include <string>

#include "msgbase/message_index.h"
#include "msgbase/outgoing_message.h"

namespace msgbase {

struct EncodedRecord {
  std::string bytes;     // the record, without the two zero bytes that close the text file
  std::string storedTo;  // the addressee as stored, for the journal
  IndexRecord index;     // status and links; the text offset is set by the append
};

EncodedRecord encodeRecord(const CompleteMessage& message);

}  // namespace msgbase
