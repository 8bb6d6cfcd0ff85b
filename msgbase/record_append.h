// The third step of storing a message: a finished record goes into an area.
//
// The text record is complete on disk, the two zeros that close the text file
// included, before the index record that points at it is written, and the
// journal record in "DestPtr.Vyn" comes last: a process stopped half-way
// leaves at most a text record that nothing points at, never an index record
// without its text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "msgbase/area_files.h"
#include "msgbase/record_encoding.h"
#include "msgbase/result.h"
#include "platform/dos_file.h"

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
// write %s"), which is undone: the area's files and the journal stay as they
// were. The base keeps the area's files (Base::appendedArea) and the journal
// open for the next append, taking up under each lock what others changed.
Result<int> appendRecord(Base& base, int area, const EncodedRecord& record, const AppendPlace& place = {});

// The writing steps of an append, on the area's files opened for update and
// checked by the caller (who holds the area's lock, and the pointers' lock when
// `noteInJournal`): the text record with the two closing zeros at `offset`,
// the index record `number` pointing at it, then the journal record. Each write
// is flushed; a failed one is undone and takes the earlier ones back out, so a
// refused record leaves the files as they were, in whole records. The refusal
// names the file ("I cannot write %s"); the names are the files' DOS names.
struct OpenAreaFile {
  platform::File& file;
  const std::string& name;
  int64_t& size;  // its length as taken up under the area's lock; the new one once the record is written
  // For the text file: the two bytes at the offset are known to be the closing
  // zeros and end the file (read or written under the lock), so they need no read.
  bool closedAtOffset = false;
};

// "I cannot write %s".
Refusal cannotWriteAreaFile(const std::string& name);

// An area's two files held open for update across appends (open_area.h), with
// what was taken up of them under the last lock.
struct AppendFiles {
  int area = -1;  // of the files the base holds for appendRecord
  platform::File index, text;
  std::string indexName, textName;  // DOS names
  std::string indexHost, textHost;  // resolved once, again only for files put in their place
  int64_t indexSize = 0, textSize = 0;  // their lengths, taken up under the lock and kept by the writes
  int count = 0;
  int64_t nextOffset = 0;        // where the next text record goes
  bool rewound = false;          // nextOffset was set back on purpose for the next append
  bool closedAtNext = false;     // the text file ends at nextOffset with the closing zeros, as read or written
  bool guarded = false;          // appends refuse a damaged area
  bool damaged = false;          // guarded, and the index names bytes past the whole records of the text file
  uint64_t refreshedAtLock = 0;  // Base::locks.taken when last taken up; 0: never
  AreaChangeCounts changesSeen;  // areaChangeCounts then, or after a change made through these files
};
Outcome writeAppendedRecord(Base& base, int area, OpenAreaFile index, OpenAreaFile text, int64_t offset, int number,
                            const EncodedRecord& record, bool noteInJournal);

}  // namespace msgbase
