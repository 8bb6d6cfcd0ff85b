// Arbitrary bytes taken as an area's index and text files: every index record
// is read and its message record read from the text file. A fatal error of the
// library (a damaged base) is a defined outcome; anything else that goes wrong
// (a crash, an overread, an unpacked text past the buffer) is a finding.
//
// Input layout: byte 0 gives how many index bytes follow (0 to 255); the rest
// is the text file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "msgbase/message_record.h"
#include "msgbase/pack.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/program_exit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  msgbase::Base& base = fuzz::sharedBase("message_record_fuzz", {{1, "fuzz", "FUZZ"}});
  fuzz::InputReader input(data, size);
  std::string_view index = input.piece(255);
  fuzz::writeFile(platform::hostPath(msgbase::indexFileName(base, 1)), index);
  fuzz::writeFile(platform::hostPath(msgbase::textFileName(base, 1)), input.rest());
  // The files were written behind the base: what it holds open is stale.
  msgbase::noteAreaFilesChanged(base);

  int count = msgbase::messageCountOf(base, 1);
  for (int message = 0; message < count; ++message) {
    try {
      msgbase::IndexRecord record = msgbase::readIndexRecord(base, 1, message);
      platform::File text = platform::File::open(msgbase::textFileName(base, 1), platform::FileMode::read);
      if (!text) std::abort();
      msgbase::MessageRecord stored = msgbase::readMessageRecord(base, text, record.textOffset);
      if (stored.text.size() > msgbase::kMaxUnpackedText || stored.date.size() > msgbase::kDateMax ||
          stored.toName.size() > msgbase::kNameMax || stored.subject.size() > msgbase::kSubjectMax)
        std::abort();
      // The status operations rewrite the record in place; undoing one gives the files back.
      msgbase::markReceived(base, 1, message, true);
      msgbase::markNotReceived(base, 1, message, true);
    } catch (const platform::ProgramExit& exit) {
      if (exit.exitCode() != 1) std::abort();
    }
  }
  return 0;
}
