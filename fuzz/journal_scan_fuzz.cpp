// Arbitrary bytes taken as the journal "DestPtr.Vyn" and an area's index, with
// a name to scan for: the reader hands out whole records only, and the
// personal-mail scan may only find a message that exists, in an area that
// exists, and that is neither deleted nor received.
//
// Input layout: the name (a piece of up to 40 bytes), the index file (a piece
// of up to 4000 bytes), then the journal.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "msgbase/area_table.h"
#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "platform/dos_path.h"
#include "reader/reading/mail_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Areas 1 and 2 exist; area 2 has no index file.
  msgbase::Base& base = fuzz::sharedBase("journal_scan_fuzz", {{1, "fuzz", "FUZZ"}, {2, "empty", "#EMPTY"}});
  fuzz::InputReader input(data, size);
  const std::string name(input.piece(40));
  const std::string_view index = input.piece(4000);
  const std::string_view journal = input.rest();
  fuzz::writeFile(platform::hostPath(msgbase::indexFileName(base, 1)), index);
  fuzz::writeFile(platform::hostPath(msgbase::destPtrFileName(base)), journal);
  msgbase::noteAreaFilesChanged(base);  // the files changed behind the base

  msgbase::DestPtrReader reader(base);
  msgbase::DestPtrRecord record;
  size_t records = 0;
  while (reader.next(record)) ++records;
  if (records != journal.size() / msgbase::kDestPtrRecordSize) std::abort();

  if (auto found = reader::findPersonalMessage(base, name)) {
    if (found->area != 1 || found->message < 0 || found->message >= msgbase::messageCountOf(base, 1)) std::abort();
    if (found->index.status & (msgbase::kStatusDeleted | msgbase::kStatusReceived)) std::abort();
  }
  return 0;
}
