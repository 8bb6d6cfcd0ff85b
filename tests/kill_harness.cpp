// The program scripts/kill_runs.sh kills: quorvex's commands run in-process
// under the kill-at-k hook of platform/testing/file_faults.h, with the sample
// point and its exchange fixture, and a summary of what the exchange left.
//
//   kill_harness point                 makes the sample point with its inbound here
//   kill_harness count COMMAND ...     prints how many file operations the command makes
//   kill_harness kill K COMMAND ...    runs the command, killed (SIGKILL) before operation K
//   kill_harness state                 prints "messages N N N N N", "outbound N DISTINCT",
//                                      "unsent N" and one "left FILE" line per leftover
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/testing/file_faults.h"
#include "quorvex/command.h"
#include "tests/sample_point.h"

namespace {

using platform::testing::FaultPlan;
using platform::testing::FileFaults;

int usage() {
  std::fprintf(stderr, "usage: kill_harness point | count COMMAND... | kill K COMMAND... | state\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (mode == "point") return reliability::makeSamplePoint(stderr) && reliability::makeExchangePoint(stderr) ? 0 : 1;
  if (mode == "state") {
    reliability::ExchangeState state = reliability::exchangeState(quiet);
    if (!state.error.empty()) std::printf("error %s\n", state.error.c_str());
    std::printf("messages");
    for (int n : state.messages) std::printf(" %d", n);
    std::set<std::string> distinct(state.outboundMsgids.begin(), state.outboundMsgids.end());
    std::printf("\noutbound %zu %zu\nunsent %d\n", state.outboundMsgids.size(), distinct.size(), state.unsentLocalMail);
    for (const std::string& file : state.leftovers) std::printf("left %s\n", file.c_str());
    return 0;
  }
  const bool counting = mode == "count";
  if (!counting && (mode != "kill" || argc < 4)) return usage();
  const quorvex::Arguments words(argv + (counting ? 2 : 3), argv + argc);
  if (words.empty()) return usage();
  FileFaults faults(counting ? FaultPlan::never() : FaultPlan::killAt(std::atoi(argv[2])));
  const reliability::CommandOutcome outcome = reliability::runQuorvex(words, quiet);
  if (counting) std::printf("%d\n", faults.total());
  return outcome.code;
}
