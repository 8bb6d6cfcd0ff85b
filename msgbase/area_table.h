// The area table, "BaseDesc.Vyn": areaCount records of 256 bytes, area 0 first,
// record n at byte n * 256. A base may have 32768 areas, so the table is never
// loaded whole: a window of 64 records, aligned to a multiple of 64, is kept in
// memory and moved on demand. A changed window is written back when the window
// moves, on saveAreaTable and on closeAreaTable; never by a destructor, so a
// fatal error leaves a changed window unwritten.
//
// Other programs change the table while this one runs. So a window goes back
// under the tables' lock (base_lock.h), merged with what the file holds then:
// only the fields this process changed are written over it (mergeAreaChanges).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "msgbase/area_record.h"
#include "msgbase/result.h"
#include "platform/dos_file.h"

namespace msgbase {

struct Base;

constexpr int kWindowAreas = 64;
constexpr size_t kWindowSize = kWindowAreas * kAreaRecordSize;  // 16384 bytes

struct AreaTable {
  platform::File file;  // open for binary update from openAreaTable to closeAreaTable
  std::array<AreaRecord, kWindowAreas> window{};
  std::array<AreaRecord, kWindowAreas> asRead{};  // the window as last read or written
  int windowFirst = 0;  // always a multiple of 64
  int windowLast = kWindowAreas - 1;
  bool areaDirty = false;  // set by any code that changed a record of the window
};

// The DOS name of the table: baseDir + "BaseDesc.Vyn".
std::string areaTableName(const Base& base);

// Opens the table (creating it with areaCount empty records when missing) and
// loads the window of areas 0 to 63. A table that exists but cannot be opened
// ends the program with "Error in area management" (exit code 15).
void openAreaTable(Base& base);

// A copy of the record of an area, moving the window first when needed; const,
// so that a change made to it by mistake does not compile. The caller
// guarantees 0 <= area < areaCount.
const AreaRecord areaRecord(Base& base, int area);

// Changes the record of an area in the window and marks the window changed.
// `change` works on a copy that is stored back afterwards, so a look-up that
// moves the window inside it cannot make the change land on another area.
void changeAreaRecord(Base& base, int area, const std::function<void(AreaRecord&)>& change);

// Writes the window back; unless quiet, first prints "Writing <path>...".
void saveAreaTable(Base& base, bool quiet);

// Reads the window anew from the file, keeping this process's changes that
// are not yet written back: what other programs changed shows up.
void refreshAreaTable(Base& base);

// Writes the window back when it changed, then closes the table.
void closeAreaTable(Base& base);

// True when 0 <= area < areaCount and the area has a description: the test that
// every message operation applies before it touches an area's files.
bool areaExists(Base& base, int area);

// Refuses an area that does not exist with "%d is not a valid area number".
Outcome checkArea(Base& base, int area);

// checkArea, ending the program through fatalError on its refusal.
void requireArea(Base& base, int area);

}  // namespace msgbase
