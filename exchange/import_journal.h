// The journal of a packet being imported, beside it as "NAME.progress": one
// 14-byte record per message part, written and flushed before the part is
// stored:
//    0 uint32 message     its position in the packet, from 0
//    4 uint16 part        of a message cut into parts
//    6 int16  area        -1: nothing to store (a dupe)
//    8 int16  number      the number the part gets in that area
//   10 int32  textOffset  where its record goes in the area's text file
// A run stopped at any point is resumed from the last record: the parts
// before it are done; the last one is done when index record `number` of its
// area points at `textOffset` and the record there is the part's own, and is
// stored again otherwise: over whatever of its text record the stopped run
// wrote when nothing was stored in the area since, else at the area's end. So
// no part is lost, none is stored twice, and the files end in whole records.
// A record is appended after the last whole one and cut back when it fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos_file.h"

namespace exchange {

struct JournalRecord {
  uint32_t message = 0;
  uint16_t part = 0;
  int16_t area = -1;
  int16_t number = 0;
  int32_t textOffset = 0;
};

class ImportJournal {
 public:
  // Opens (creating when missing) the journal of the packet at `packetPath`.
  explicit ImportJournal(const std::string& packetPath);
  bool isOpen() const { return file_.isOpen(); }
  // The last record of an earlier run, if any.
  const std::optional<JournalRecord>& last() const { return last_; }
  // Appends and flushes a record; false when it cannot be written.
  bool record(const JournalRecord& record);
  // Removes the journal file; false when it stays.
  bool remove();

  static std::string pathOf(const std::string& packetPath) { return packetPath + ".progress"; }

 private:
  std::string path_;
  platform::File file_;
  std::optional<JournalRecord> last_;
};

}  // namespace exchange
