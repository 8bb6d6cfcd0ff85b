#include "reader/spine/start_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"

namespace reader {
namespace {

using platform::testing::ScratchDir;
using platform::testing::writeHostFile;

struct Checked {
  std::optional<int> code;
  std::string out;
};

Checked check(const std::vector<std::string>& arguments) {
  // Closed however the check ends, a refusal included.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
  Checked checked{checkBeforeStart(arguments, out.get()), ""};
  std::rewind(out.get());
  for (int c; (c = std::fgetc(out.get())) != EOF;) checked.out += char(c);
  return checked;
}

const std::string kUsage =
    "usage: VELLUMOR [[/M=]message_area#] [/U=user#] [/C]\n/M=nn: selects message area\n"
    "/U=nn: selects user\n/C: enters setup\n\a";

// Options the reader does not know get the usage text, inside a point or
// outside one; a good command line outside a point names the ways in.
TEST(StartChecks, UnknownOptionsGetTheUsageAndNoPointGetsTheWaysIn) {
  for (bool inPoint : {false, true}) {
    SCOPED_TRACE(inPoint ? "in a point" : "outside a point");
    ScratchDir scratch;
    if (inPoint) writeHostFile("NODEINFO.CFG", "");
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--bogus"}, {"3", "/X"}, {"/M="}, {"-q"}, {"point"}}) {
      const Checked checked = check(bad);
      EXPECT_EQ(checked.code, 1) << bad.back();
      EXPECT_EQ(checked.out, kUsage) << bad.back();
    }
    const std::vector<std::string> good = {"3", "/U=1", "-c"};
    if (inPoint) {
      EXPECT_EQ(check(good).code, std::nullopt);
      EXPECT_EQ(check(good).out, "");
      continue;
    }
    try {
      check(good);
      ADD_FAILURE() << "no refusal outside a point";
    } catch (const platform::ProgramExit& exit) {
      EXPECT_EQ(exit.exitCode(), 2);
      EXPECT_EQ(exit.errorText(), kNoPointHere);
    }
  }
}

}  // namespace
}  // namespace reader
