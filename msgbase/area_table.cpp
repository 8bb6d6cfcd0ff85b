#include "msgbase/area_table.h"

#include "msgbase/base.h"
#include "msgbase/log.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {
namespace {

[[noreturn]] void areaManagementError() {
  throw platform::ProgramExit(15, "Error in area management\a\n");
}
[[noreturn]] void areaReadError() { throw platform::ProgramExit(16, "Error in reading area datas\a\n"); }

void readWindow(AreaTable& table) {
  std::array<uint8_t, kWindowSize> block;
  if (!table.file.seek(int64_t(table.windowFirst) * int64_t(kAreaRecordSize))) areaManagementError();
  if (!table.file.readExact(block.data(), block.size())) areaReadError();
  for (int i = 0; i < kWindowAreas; ++i) table.window[i].load(block.data() + i * kAreaRecordSize);
}

// A window that cannot be written back would lose the change while the program
// reports it as saved, so a failed write ends the program like a failed seek.
void writeWindow(AreaTable& table) {
  std::array<uint8_t, kWindowSize> block;
  for (int i = 0; i < kWindowAreas; ++i) table.window[i].store(block.data() + i * kAreaRecordSize);
  if (!table.file.seek(int64_t(table.windowFirst) * int64_t(kAreaRecordSize)) ||
      !table.file.write(block.data(), block.size()) || !table.file.flush())
    areaManagementError();
  table.areaDirty = false;
}

void createTable(Base& base, const std::string& name) {
  AreaTable& table = base.areas;
  table.file = platform::File::open(name, platform::FileMode::createUpdate);
  if (!table.file) areaManagementError();
  std::array<uint8_t, kAreaRecordSize> empty{};
  for (int i = 0; i < base.node.areaCount; ++i)
    if (!table.file.write(empty.data(), empty.size())) areaManagementError();
  if (!table.file.flush()) areaManagementError();
}

}  // namespace

std::string areaTableName(const Base& base) { return baseFile(base, "BaseDesc.Vyn"); }

void openAreaTable(Base& base) {
  AreaTable& table = base.areas;
  std::string name = areaTableName(base);
  table.file = platform::File::open(name, platform::FileMode::update);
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
    if (table.areaDirty) writeWindow(table);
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
  writeWindow(base.areas);
}

void closeAreaTable(Base& base) {
  AreaTable& table = base.areas;
  if (!table.file) return;
  if (table.areaDirty) writeWindow(table);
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
