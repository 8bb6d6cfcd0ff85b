// Arbitrary bytes taken as an area's index and text files: every index record
// is read and its message record read from the text file. A fatal error of the
// library (a damaged base) is a defined outcome; anything else that goes wrong
// (a crash, an overread, an unpacked text past the buffer) is a finding.
//
// Input layout: byte 0 gives how many index bytes follow (0 to 255); the rest
// is the text file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "msgbase/message_record.h"
#include "msgbase/pack.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/program_exit.h"

namespace {

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// A one-area base in a private directory, made once per process.
msgbase::Base& fuzzBase() {
  static msgbase::Base* base = [] {
    std::string root = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string dir = root + "/message_record_fuzz." + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    auto* b = new msgbase::Base;
    b->node.baseDir.assign(dir + "/");  // absolute, so libFuzzer keeps its own current directory
    b->node.areaCount = 64;
    b->err = b->out = std::fopen("/dev/null", "w");
    std::string table(64 * msgbase::kAreaRecordSize, '\0');
    table.replace(msgbase::kAreaRecordSize, 4, "fuzz");
    writeFile(dir + "/BaseDesc.Vyn", reinterpret_cast<const uint8_t*>(table.data()), table.size());
    msgbase::openAreaTable(*b);
    return b;
  }();
  return *base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  msgbase::Base& base = fuzzBase();
  size_t indexSize = std::min<size_t>(data[0], size - 1);
  writeFile(platform::hostPath(msgbase::indexFileName(base, 1)), data + 1, indexSize);
  writeFile(platform::hostPath(msgbase::textFileName(base, 1)), data + 1 + indexSize, size - 1 - indexSize);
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
