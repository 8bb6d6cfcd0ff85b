// Arbitrary bytes taken as the area table of a base of any size class: the
// table is opened, a few areas are looked up and changed (which moves the
// window of 64 records over the file and writes changed windows back), the
// listings run over it, and it is closed. A damaged table ends the program
// with the library's own error; anything else is a finding.
//
// Input layout: byte 0 picks the size class, then eight 16-bit area numbers,
// then the table file.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "msgbase/area_table.h"
#include "msgbase/listings.h"
#include "platform/dos_path.h"
#include "platform/program_exit.h"

namespace {

constexpr uint16_t kSizeClasses[] = {64, 256, 1024, 4096, 32768};
constexpr int kLookups = 8;

bool isLibraryError(int exitCode) { return exitCode == 1 || exitCode == 15 || exitCode == 16; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader input(data, size);
  const uint16_t areaCount = kSizeClasses[input.byte() % std::size(kSizeClasses)];
  int areas[kLookups];
  for (int& area : areas) area = input.word() % areaCount;

  msgbase::Base base = fuzz::quietBase(fuzz::privateDirectory("area_table_fuzz"), areaCount);
  fuzz::writeFile(platform::hostPath(msgbase::areaTableName(base)), input.rest());
  try {
    msgbase::openAreaTable(base);
    for (int area : areas) {
      if (msgbase::areaExists(base, area))
        msgbase::changeAreaRecord(base, area, [&](msgbase::AreaRecord& record) {
          record.setFriendLink(area % 256, !record.friendLinked(area % 256));
        });
    }
    msgbase::listAreas(base, false);
    msgbase::listAreas(base, true);
    msgbase::closeAreaTable(base);
  } catch (const platform::ProgramExit& exit) {
    if (!isLibraryError(exit.exitCode())) std::abort();
  }
  return 0;
}
