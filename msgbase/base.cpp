#include "msgbase/base.h"

#include <array>

#include "msgbase/purge_commit.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {
namespace {

constexpr const char* kNodeConfigName = "NodeInfo.Cfg";

void loadNodeConfig(Base& base) {
  platform::File file = platform::File::open(kNodeConfigName, platform::FileMode::read);
  if (!file) throw platform::ProgramExit(2, "I cannot find NODEINFO.CFG file; please run QUORVEX SET ....\a\n");
  // A short file is read as far as it goes; the missing tail keeps what the
  // record held before (zero in a fresh process).
  std::array<uint8_t, kNodeConfigSize> bytes{};
  encodeNodeConfig(base.node, bytes.data());
  file.read(bytes.data(), bytes.size());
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
  decodeOriginTable(bytes.data(), base.origins);
  base.originsAsRead = base.origins;
}

}  // namespace

std::tm localTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

std::string baseFile(const Base& base, std::string_view name) { return base.node.baseDir.str() + std::string(name); }

void openBase(Base& base, int kind) {
  if (kind == kWholeBase || kind == kNodeConfigOnly) loadNodeConfig(base);
  if (kind == kWholeBase || kind == kOriginTableOnly) loadOriginTable(base);
  if (kind == kWholeBase || kind == kAreaTableOnly) {
    finishInterruptedPurge(base);
    openAreaTable(base);
  }
}

void saveNodeConfig(Base& base, bool quiet) {
  platform::File file = platform::File::open(kNodeConfigName, platform::FileMode::update);
  if (!file) file = platform::File::open(kNodeConfigName, platform::FileMode::create);
  if (!file) fatalError(base, "I cannot create NodeInfo.Cfg!");
  if (!quiet) std::fprintf(base.out, "Writing NodeInfo.Cfg...\n");
  std::array<uint8_t, kNodeConfigSize> bytes;
  encodeNodeConfig(base.node, bytes.data());
  if (!file.write(bytes.data(), bytes.size()) || !file.close()) fatalError(base, "I cannot create NodeInfo.Cfg!");
}

}  // namespace msgbase
