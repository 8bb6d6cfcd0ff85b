#include "msgbase/area_table.h"

#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/log.h"
#include "platform/format.h"
#include "platform/program_exit.h"
#include "platform/record_file.h"

namespace msgbase {
namespace {

[[noreturn]] void areaManagementError() {
  throw platform::ProgramExit(15, "Error in area management\a\n");
}
[[noreturn]] void areaReadError() { throw platform::ProgramExit(16, "Error in reading area datas\a\n"); }

// The window's records as the file holds them now; false when the file does
// not hold the whole window.
bool readBlock(AreaTable& table, std::array<AreaRecord, kWindowAreas>& records) {
  std::array<uint8_t, kWindowSize> block;
  if (!table.file.seek(int64_t(table.windowFirst) * int64_t(kAreaRecordSize))) areaManagementError();
  if (!table.file.readExact(block.data(), block.size())) return false;
  for (int i = 0; i < kWindowAreas; ++i) records[i].load(block.data() + i * kAreaRecordSize);
  return true;
}

void readWindow(AreaTable& table) {
  if (!readBlock(table, table.window)) areaReadError();
  table.asRead = table.window;
}

// Puts this process's changes of the window onto what the file holds now:
// another program may have changed other areas, or other fields of the same
// area, since the window was read.
void mergeWithFile(AreaTable& table) {
  std::array<AreaRecord, kWindowAreas> onDisk;
  if (!readBlock(table, onDisk)) onDisk = table.asRead;  // a short table gets the window whole, as before
  for (int i = 0; i < kWindowAreas; ++i)
    table.window[i] = mergeAreaChanges(table.asRead[i], table.window[i], onDisk[i]);
}

// The window goes back merged with the file, under the tables' lock; the file
// is opened anew by its name, which another program may have given to a new
// file. A window that cannot be written back would lose the change while the
// program reports it as saved, so a failed write ends the program like a
// failed seek, and a lock that cannot be had ends it with the lock's text.
void writeWindow(Base& base) {
  AreaTable& table = base.areas;
  BaseLock lock = valueOrExit(base, lockTables(base));
  if (platform::File reopened = platform::File::open(areaTableName(base), platform::FileMode::update))
    table.file = std::move(reopened);
  mergeWithFile(table);
  std::array<uint8_t, kWindowSize> block;
  for (int i = 0; i < kWindowAreas; ++i) table.window[i].store(block.data() + i * kAreaRecordSize);
  if (!platform::writeRecordsAt(table.file, int64_t(table.windowFirst) * int64_t(kAreaRecordSize), block))
    areaManagementError();
  table.asRead = table.window;
  table.areaDirty = false;
}

// A table that cannot be made whole is not left behind half-made.
void createTable(Base& base, const std::string& name) {
  AreaTable& table = base.areas;
  table.file = platform::File::open(name, platform::FileMode::createUpdate);
  if (!table.file) areaManagementError();
  std::array<uint8_t, kAreaRecordSize> empty{};
  bool written = true;
  for (int i = 0; written && i < base.node.areaCount; ++i) written = table.file.write(empty.data(), empty.size());
  if (!written || !table.file.flush()) {
    table.file.close();
    platform::removeFile(name);
    areaManagementError();
  }
}

}  // namespace

std::string areaTableName(const Base& base) { return baseFile(base, "BaseDesc.Vyn"); }

void openAreaTable(Base& base) {
  AreaTable& table = base.areas;
  std::string name = areaTableName(base);
  table.file = platform::File::open(name, platform::FileMode::update);
  // Only a missing table is made anew: one that exists but cannot be opened
  // holds the areas, and an empty table must not take its place.
  if (!table.file && platform::fileExists(name)) areaManagementError();
  if (!table.file) createTable(base, name);
  table.windowFirst = 0;
  table.windowLast = kWindowAreas - 1;
  table.areaDirty = false;
  readWindow(table);
}

namespace {

AreaRecord& windowRecord(Base& base, int area) {
  AreaTable& table = base.areas;
  if (area < table.windowFirst || area > table.windowLast) {
    if (table.areaDirty) writeWindow(base);
    table.windowFirst = (area / kWindowAreas) * kWindowAreas;
    table.windowLast = table.windowFirst + kWindowAreas - 1;
    readWindow(table);
  }
  return table.window[area - table.windowFirst];
}

}  // namespace

const AreaRecord areaRecord(Base& base, int area) { return windowRecord(base, area); }

void changeAreaRecord(Base& base, int area, const std::function<void(AreaRecord&)>& change) {
  AreaRecord record = windowRecord(base, area);
  change(record);
  windowRecord(base, area) = record;
  base.areas.areaDirty = true;
}

void saveAreaTable(Base& base, bool quiet) {
  if (!quiet) std::fprintf(base.out, "Writing %s...\n", areaTableName(base).c_str());
  writeWindow(base);
}

void refreshAreaTable(Base& base) {
  AreaTable& table = base.areas;
  if (!table.file) return;
  if (platform::File reopened = platform::File::open(areaTableName(base), platform::FileMode::update))
    table.file = std::move(reopened);
  std::array<AreaRecord, kWindowAreas> changed = table.window;
  if (!readBlock(table, table.window)) return;
  for (int i = 0; i < kWindowAreas; ++i) {
    AreaRecord onDisk = table.window[i];
    table.window[i] = mergeAreaChanges(table.asRead[i], changed[i], onDisk);
    table.asRead[i] = onDisk;
  }
}

void closeAreaTable(Base& base) {
  AreaTable& table = base.areas;
  if (!table.file) return;
  if (table.areaDirty) writeWindow(base);
  table.file.close();
}

bool areaExists(Base& base, int area) {
  return area >= 0 && area < base.node.areaCount && !windowRecord(base, area).description.empty();
}

Outcome checkArea(Base& base, int area) {
  if (!areaExists(base, area)) return refusal(Status::noSuchArea, platform::format("%d is not a valid area number", area));
  return Done{};
}

void requireArea(Base& base, int area) { (void)valueOrExit(base, checkArea(base, area)); }

}  // namespace msgbase
