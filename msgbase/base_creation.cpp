#include "msgbase/base_creation.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/config_commands.h"
#include "msgbase/message_index.h"
#include "platform/file_replace.h"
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

std::string creationFailure(const std::string& name) {
  return platform::format("I cannot create the Quorvex files; please check for %s\a\n", name.c_str());
}

// The area count of the base that "NodeInfo.Cfg" describes now, when there is one.
std::optional<uint16_t> existingAreaCount() {
  platform::File file = platform::File::open(kNodeConfigFileName, platform::FileMode::read);
  std::array<uint8_t, kNodeConfigSize> bytes{};
  if (!file || !file.readExact(bytes.data(), bytes.size())) return std::nullopt;
  NodeConfig old;
  decodeNodeConfig(bytes.data(), old);
  return old.areaCount;
}

struct NewFile {
  std::string name;  // DOS name
  std::vector<uint8_t> bytes;
};

void removeScratches(const std::vector<NewFile>& files) {
  for (const NewFile& file : files) platform::removeFile(platform::scratchNameBeside(file.name));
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
  // Every file is written beside the one it replaces first, so a base that
  // exists stays whole until the new one is complete. The renames then keep the
  // tables at least as large as the node configuration says at every moment:
  // a larger base gets its tables before its node configuration, a smaller one
  // after it.
  std::fprintf(base.out, "Writing NodeInfo.Cfg...\n");
  const std::optional<uint16_t> oldAreaCount = existingAreaCount();
  std::vector<NewFile> files = {
      {baseFile(base, "DestPtr.Vyn"), {}},
      {baseFile(base, "FriendNd.Vyn"), {}},
      // One 16-bit last-read pointer per user and area.
      {baseFile(base, "LastRead.Vyn"), std::vector<uint8_t>(size_t(kUserCount) * 2 * node.areaCount)},
      {baseFile(base, "Origins.Vyn"), firstOriginTable()},
      {baseFile(base, "BaseDesc.Vyn"), {}},
  };
  const std::vector<uint8_t> window = emptyAreaWindow();
  for (int i = 0; i < node.areaCount / kWindowAreas; ++i)
    files.back().bytes.insert(files.back().bytes.end(), window.begin(), window.end());
  if (!platform::writeScratchBeside(kNodeConfigFileName, nodeConfigFileBytes(base)))
    fatalError(base, "I cannot create NodeInfo.Cfg!");
  // "Creating" in the order the files have always been made in.
  for (size_t i : {4, 3, 0, 1, 2}) {
    std::fprintf(base.out, "Creating %s...\n", files[i].name.c_str());
    if (!platform::writeScratchBeside(files[i].name, files[i].bytes)) {
      removeScratches(files);
      platform::removeFile(platform::scratchNameBeside(kNodeConfigFileName));
      throw platform::ProgramExit(2, creationFailure(files[i].name));
    }
  }
  // A purge of an earlier base stopped before its end must not be finished
  // over this one.
  platform::removeFile(purgePlanName(base));
  const bool growing = !oldAreaCount || *oldAreaCount <= node.areaCount;
  auto commitNodeConfig = [&] {
    if (platform::commitScratchBeside(kNodeConfigFileName)) return;
    removeScratches(files);
    fatalError(base, "I cannot create NodeInfo.Cfg!");
  };
  if (!growing) commitNodeConfig();
  for (size_t i = 0; i < files.size(); ++i) {
    if (platform::commitScratchBeside(files[i].name)) continue;
    removeScratches(files);
    if (growing) platform::removeFile(platform::scratchNameBeside(kNodeConfigFileName));
    throw platform::ProgramExit(2, creationFailure(files[i].name));
  }
  if (growing) commitNodeConfig();
  // The friend table, empty now, is to hold the friends' passwords.
  platform::restrictToOwner(baseFile(base, "FriendNd.Vyn"));
}

}  // namespace msgbase
