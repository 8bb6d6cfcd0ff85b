// Arbitrary bytes taken as the friend table, the routing rules, the origin
// table and the last-read pointers of a base: every listing over them runs,
// every friend record is read, and the pointers of every user in a few areas
// are read back. A damaged file ends the program with the library's own error;
// anything else is a finding.
//
// Input layout: the friend file (a piece of up to 60000 bytes), the rule file
// (up to 4000), the last-read file (up to 4000), then the origin table.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "msgbase/area_table.h"
#include "msgbase/friends.h"
#include "msgbase/origin_table.h"
#include "msgbase/origins.h"
#include "msgbase/pointers.h"
#include "msgbase/routes.h"
#include "platform/dos_path.h"
#include "platform/program_exit.h"

namespace {

template <typename Body>
void run(Body body) {
  try {
    body();
  } catch (const platform::ProgramExit& exit) {
    if (exit.exitCode() != 1 && exit.exitCode() != 2) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  msgbase::Base& base = fuzz::sharedBase(
      "base_tables_fuzz", {{0, "area", "#NETMAIL"}, {1, "area", "ECHO"}, {2, "area", "ECHO"}, {3, "area", "ECHO"}});
  fuzz::InputReader input(data, size);
  fuzz::writeFile(platform::hostPath(msgbase::friendFileName(base)), input.piece(60000));
  fuzz::writeFile(platform::hostPath(msgbase::routeFileName(base)), input.piece(4000));
  fuzz::writeFile(platform::hostPath(msgbase::lastReadFileName(base)), input.piece(4000));
  std::string_view origins = input.rest();
  std::array<uint8_t, msgbase::kOriginTableSize> table{};
  std::memcpy(table.data(), origins.data(), std::min(origins.size(), table.size()));
  msgbase::decodeOriginTable(table.data(), base.origins);

  run([&] { msgbase::listFriends(base); });
  run([&] { msgbase::listFriendLinks(base); });
  run([&] { msgbase::listRoutes(base); });
  run([&] { msgbase::listOrigins(base); });
  run([&] {
    platform::File friends = platform::File::open(msgbase::friendFileName(base), platform::FileMode::read);
    for (int j = 0; j < msgbase::kFriendCount; ++j) msgbase::readFriend(friends, j);
  });
  for (int user = -1; user <= 8; ++user)
    for (int area = 0; area < 4; ++area) run([&] { msgbase::readLastReadEntry(base, user, area); });
  return 0;
}
