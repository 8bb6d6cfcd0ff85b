#include "exchange/peers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/link_settings.h"
#include "msgbase/routes.h"
#include "msgbase/testing/program_exit_of.h"
#include "platform/dos_path.h"

namespace exchange {
namespace {

using namespace exchange::testing;
namespace fs = std::filesystem;

// Every file under the point, to show that a refused run moved nothing.
std::map<std::string, std::string> pointFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator("."))
    if (entry.is_regular_file() && entry.path().extension() != ".log")
      files[entry.path().string()] = platform::testing::readHostFile(entry.path().string());
  return files;
}

// A table that is there but cannot be read (a directory in its place) stops
// the import and the export before they move anything: taken for a missing
// table, it would set every packet aside as not a friend's, or send netmail
// the wrong way.
TEST(UnreadableTables, StopTheImportAndTheExportBeforeAnythingMoves) {
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  makePoint(base);
  platform::testing::writeHostFile("in/00000001.pkt", packetBytes({echomailFrom("IT.CHAT", "Ciao\r")}));
  msgbase::testing::CapturedStream said;
  base.out = base.err = said.stream();
  msgbase::addRoute(base, 0, {2, 0, 0, 0}, msgbase::kRouteZone);
  msgbase::setLinkHeaderStyle(base, 0, msgbase::kHeaderAuxNet);
  for (const std::string& name :
       {msgbase::friendFileName(base), msgbase::routeFileName(base), msgbase::linkFileName(base)}) {
    SCOPED_TRACE(name);
    const std::string host = platform::hostPath(name);
    fs::rename(host, host + ".away");
    fs::create_directory(host);
    const auto before = pointFiles();
    const std::string refusal = "I cannot read " + name + ": Is a directory\a\n";
    EXPECT_EQ(msgbase::testing::programExitOf([&] { importMail(base, {}); }).second, refusal);
    EXPECT_EQ(msgbase::testing::programExitOf([&] { exportMail(base, {}); }).second, refusal);
    EXPECT_EQ(pointFiles(), before);
    fs::remove(host);
    fs::rename(host + ".away", host);
  }
  EXPECT_EQ(importMail(base, {}).messages, 1);
}

}  // namespace
}  // namespace exchange
