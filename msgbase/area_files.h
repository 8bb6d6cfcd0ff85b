// The two files of one area held open for reading across calls.
//
// Opening a file by its DOS name means looking the name up in the base
// directory, so a reader that keeps an area's files open reads a message with
// two seeks instead of two look-ups. A held file can go stale: another handle
// of this process may have written it (and this stream's buffer may still
// hold the old bytes), or an outside program may have replaced it. So every
// library call that writes an area's files, and every run of an outside
// program, counts as a change of the base (noteAreaFilesChanged); held files
// opened before the last change are opened again before they are read.
#pragma once

#include <cstdint>

#include "msgbase/message_index.h"
#include "msgbase/message_record.h"
#include "msgbase/read_ahead.h"
#include "msgbase/result.h"
#include "platform/dos_file.h"

namespace msgbase {

struct Base;

struct AreaFiles {
  int area = -1;  // the area the files belong to; -1 before the first open
  uint64_t openedAtChange = 0;  // the base's change count when they were opened
  platform::File index;
  platform::File text;
  ReadAhead indexAhead;  // blocks of the index
  ReadAhead textAhead;   // blocks of the text file
};

// Notes that area files may have changed: every held file is opened again
// before its next read.
void noteAreaFilesChanged(Base& base);
// The same for a change of the files of `area` alone: the files that this
// process holds for appends to other areas need no new look.
void noteAreaFilesChanged(Base& base, int area);
// What a holder of the files of `area` compares to tell whether anything of
// this process changed them since it last looked: the changes noted without
// an area, and those noted for `area`.
struct AreaChangeCounts {
  uint64_t ofAnyArea = 0, ofThisArea = 0;
  friend bool operator==(const AreaChangeCounts&, const AreaChangeCounts&) = default;
};
AreaChangeCounts areaChangeCounts(const Base& base, int area);

// The index or text file of `area`, opened when missing, stale or held for
// another area; "Quorvex corrupted!" when it cannot be opened.
Result<platform::File*> heldIndexFile(Base& base, AreaFiles& files, int area);
Result<platform::File*> heldTextFile(Base& base, AreaFiles& files, int area);

// The bytes of the held text file from `textOffset`, read ahead in blocks.
Result<RecordBytes> heldRecordBytes(Base& base, AreaFiles& files, int area, int32_t textOffset);

// The number of index records of `area` (0 when its index file is missing).
int heldMessageCount(Base& base, AreaFiles& files, int area);

// The index record of a message, with the wording of the status operations: a
// negative number is "the message doesn't exist", one at or beyond the count
// "I can't find the message". The caller has checked the area.
Result<IndexRecord> readHeldIndexRecord(Base& base, AreaFiles& files, int area, int message);

}  // namespace msgbase
