/*
 * Opens a message base by loading its node configuration, origin table and area table, and writes
 * the node configuration back. The configuration comes first, because its baseDir starts the names
 * of the other files. Both loaders encode the record in memory into a buffer, read the file over
 * it and decode the result, so bytes the file lacks keep their earlier values. A file that is
 * missing or fails to read ends the program.
 */
#include "msgbase/base.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/file_replace.h"
#include "msgbase/purge_commit.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {
namespace {

void loadNodeConfig(Base& base) {
  platform::File file = platform::File::open(kNodeConfigFileName, platform::FileMode::read);
  if (!file) throw platform::ProgramExit(2, "I cannot find NODEINFO.CFG file; please run QUORVEX SET ....\a\n");
  // A short file is read as far as it goes; the missing tail keeps what the
  // record held before (zero in a fresh process).
  std::array<uint8_t, kNodeConfigSize> bytes{};
  encodeNodeConfig(base.node, bytes.data());
  file.read(bytes.data(), bytes.size());
  if (file.readFailed()) throw platform::ProgramExit(2, "I cannot read NODEINFO.CFG file\a\n");
  decodeNodeConfig(bytes.data(), base.node);
}

void loadOriginTable(Base& base) {
  std::string name = baseFile(base, "Origins.Vyn");
  platform::File file = platform::File::open(name, platform::FileMode::read);
  if (!file)
    throw platform::ProgramExit(
        2, platform::format("I cannot locate the Quorvex files; please check for %s\a\n", name.c_str()));
  std::array<uint8_t, kOriginTableSize> bytes{};
  encodeOriginTable(base.origins, bytes.data());
  file.read(bytes.data(), bytes.size());
  // A table that cannot be read must not be taken as empty: a command that
  // saves it would write the empty table over every origin.
  if (file.readFailed())
    throw platform::ProgramExit(
        2, platform::format("I cannot locate the Quorvex files; please check for %s\a\n", name.c_str()));
  decodeOriginTable(bytes.data(), base.origins);
  // Taken after decoding, so it holds the table as read and later changes to origins can be told
  // from it.
  base.originsAsRead = base.origins;
}

}  // namespace

// localtime_r fills the caller's own structure, not the static one that localtime shares between
// calls.
std::tm localTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

std::string shownField(const Base& base, std::string_view field) {
  return base.fieldOnOut ? base.fieldOnOut(field) : std::string(field);
}

// No separator is put in between: baseDir must end with its own, and an empty one gives a name in
// the current directory.
std::string baseFile(const Base& base, std::string_view name) { return base.node.baseDir.str() + std::string(name); }

// With kOriginTableOnly or kAreaTableOnly the configuration is not loaded, so base.node must
// already hold baseDir and, for the area table, areaCount.
void openBase(Base& base, int kind) {
  if (kind == kWholeBase || kind == kNodeConfigOnly) loadNodeConfig(base);
  if (kind == kWholeBase || kind == kOriginTableOnly) loadOriginTable(base);
  if (kind == kWholeBase || kind == kAreaTableOnly) {
    finishInterruptedPurge(base);
    openAreaTable(base);
  }
}

// Keeps what a longer file holds past the known record: with 40 bytes more than kNodeConfigSize,
// those 40 are carried over and the bytes before them encoded anew.
std::vector<uint8_t> nodeConfigFileBytes(const Base& base) {
  std::vector<uint8_t> bytes;
  if (platform::File old = platform::File::open(kNodeConfigFileName, platform::FileMode::read)) {
    int64_t size = old.size();
    if (size > int64_t(kNodeConfigSize)) {
      bytes.resize(size_t(size));
      // Cut to what was really read, so a short read leaves no made-up zeros at the tail.
      bytes.resize(old.read(bytes.data(), bytes.size()));
    }
  }
  // The encoder needs room for kNodeConfigSize bytes, also when there was no old file or a shorter
  // one.
  bytes.resize(std::max(bytes.size(), kNodeConfigSize));
  encodeNodeConfig(base.node, bytes.data());
  return bytes;
}

void saveNodeConfig(Base& base, bool quiet) {
  if (!quiet) std::fprintf(base.out, "Writing NodeInfo.Cfg...\n");
  // The new bytes are complete before replaceFile starts, which matters because their tail is read
  // from the file being replaced.
  if (!platform::replaceFile(kNodeConfigFileName, nodeConfigFileBytes(base))) fatalError(base, "I cannot create NodeInfo.Cfg!");
}

}  // namespace msgbase
