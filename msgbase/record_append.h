// The third step of storing a message: a finished record goes into an area.
//
// The text record is complete on disk, the two zeros that close the text file
// included, before the index record that points at it is written, and the
// journal record in "DestPtr.Vyn" comes last: a process stopped half-way
// leaves at most a text record that nothing points at, never an index record
// without its text.
#pragma once

#include <functional>

#include "msgbase/record_encoding.h"
#include "msgbase/result.h"

namespace msgbase {

struct Base;

// The most messages an area holds: message numbers are signed 16-bit.
constexpr int kMaxMessagesPerArea = 32767;

struct AppendPlace {
  // -1 adds a new message; otherwise the index record of the existing message
  // `slot` is replaced (its old text record stays in the text file).
  int slot = -1;
  // Called with the message's number once every check has passed, before the
  // first byte is written.
  std::function<void(int number)> beforeWriting;
  // False for a record that is no new mail for its addressee (the same message
  // stored again with a control line added, say): "DestPtr.Vyn" is left as it is.
  bool noteInJournal = true;
};

// Appends `record` to `area` and returns the message's number. Refusals, all
// before anything is written: an area that does not exist, area files that can
// be neither opened nor created ("I cannot open nor create %s"), a full area
// ("area %d is full ..."), a slot that is not a message of the area, a text
// file too large for another offset; after that, a failed write ("I cannot
// write %s"), which may leave a text record that nothing points at.
Result<int> appendRecord(Base& base, int area, const EncodedRecord& record, const AppendPlace& place = {});

}  // namespace msgbase
