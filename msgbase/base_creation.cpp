#include "msgbase/base_creation.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/config_commands.h"
#include "msgbase/message_index.h"
#include "msgbase/purge_commit.h"
#include "platform/dos_file.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {
namespace {

constexpr size_t kMaxPath = 63;  // the 64-byte path fields

// The first origins of a new base.
constexpr const char* kFirstOrigins[] = {
    "**** INSTALLING QUORVEX ****",
    "Be smart, install Quorvex",
    "From Italy with love: Quorvex",
};

// The temporary directory of a new base: TMP, else TEMP, else none. A value
// too long for the field is left out rather than cut into another path.
std::string defaultTempDir() {
  for (const char* variable : {"TMP", "TEMP"}) {
    const char* value = std::getenv(variable);
    if (!value) continue;
    std::string text(value);
    return text.size() <= kMaxPath ? text : std::string();
  }
  return {};
}

// Creates one base file from an empty file and writes `blocks` copies of `block`.
void createBaseFile(Base& base, std::string_view fileName, const std::vector<uint8_t>& block, size_t blocks) {
  std::string name = baseFile(base, fileName);
  std::string failure = platform::format("I cannot create the Quorvex files; please check for %s\a\n", name.c_str());
  platform::File file = platform::File::open(name, platform::FileMode::create);
  if (!file) throw platform::ProgramExit(2, failure);
  std::fprintf(base.out, "Creating %s...\n", name.c_str());
  for (size_t i = 0; i < blocks; ++i)
    if (!file.write(block.data(), block.size())) throw platform::ProgramExit(2, failure);
  if (!file.close()) throw platform::ProgramExit(2, failure);
}

std::vector<uint8_t> emptyAreaWindow() {
  AreaRecord area;
  area.maxMessages = 200;
  area.maxDays = 30;
  std::vector<uint8_t> window(kWindowSize);
  for (int i = 0; i < kWindowAreas; ++i) area.store(window.data() + i * kAreaRecordSize);
  return window;
}

std::vector<uint8_t> firstOriginTable() {
  OriginTable origins;
  for (size_t k = 0; k < std::size(kFirstOrigins); ++k) origins.entries[k].assign(kFirstOrigins[k]);
  std::vector<uint8_t> bytes(kOriginTableSize);
  encodeOriginTable(origins, bytes.data());
  return bytes;
}

}  // namespace

std::optional<uint16_t> areaCountForSize(std::string_view sizeWord) {
  switch (sizeWord.empty() ? 0 : sizeWord[0]) {
    case 'T': case 't': return 64;
    case 'S': case 's': return 256;
    case 'M': case 'm': return 1024;
    case 'L': case 'l': return 4096;
    case 'E': case 'e': case 'X': case 'x': return 32768;
  }
  return std::nullopt;
}

void createBase(Base& base, std::string_view directory, std::string_view logFile, std::string_view sizeWord) {
  std::optional<uint16_t> areaCount = areaCountForSize(sizeWord);
  if (!areaCount)
    throw platform::ProgramExit(
        1, "I'm sorry, but I understand only TINY, SMALL, MEDIUM, LARGE and EXTRA-LARGE sizes\a\n");

  NodeConfig& node = base.node;
  node = NodeConfig{};
  node.areaCount = *areaCount;
  setDirectory(base, directory, node.baseDir);
  node.packerProgram.assign("PKARC.COM");
  node.packerArgs.assign("-a");
  node.auxProgram.assign("GUS.EXE");
  if (logFile.size() > kMaxPath)
    throw platform::ProgramExit(1, platform::format("File name \"%s\" is too long!\n", std::string(logFile).c_str()));
  node.logFile.assign(logFile);
  node.logLevel = 3;
  node.logStyle = 1;
  node.removeFlags = kMsgid4d;
  node.tearline.assign("and nothing else");
  node.attachMailer = 1;
  node.attachPacking = 0;
  node.tempDir.assign(defaultTempDir());
  node.gatewayFlags = 0;
  saveNodeConfig(base, false);

  // A purge of an earlier base stopped before its end must not be finished
  // over this one.
  platform::removeFile(purgePlanName(base));
  createBaseFile(base, "BaseDesc.Vyn", emptyAreaWindow(), node.areaCount / kWindowAreas);
  createBaseFile(base, "Origins.Vyn", firstOriginTable(), 1);
  createBaseFile(base, "DestPtr.Vyn", {}, 0);
  createBaseFile(base, "FriendNd.Vyn", {}, 0);
  // One 16-bit last-read pointer per user and area.
  createBaseFile(base, "LastRead.Vyn", std::vector<uint8_t>(size_t(kUserCount) * 2 * node.areaCount), 1);
}

}  // namespace msgbase
