/*
 * Checks the parser with a table of argument lists and the fields each must give, covering both
 * option signs, both separators, repeated areas, saturation and malformed arguments.
 */
#include "reader/spine/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace reader {
namespace {

TEST(CommandLine, ArgumentsChooseAreaUserAndSetup) {
  struct Case {
    std::vector<std::string> arguments;
    bool usage;
    // Empty means that no area was named, which is not the same as area 0.
    std::optional<long> area;
    std::optional<long> user;
    bool setup;
  } cases[] = {
      {{}, false, {}, {}, false},
      {{"3", "/U=1"}, false, 3, 1, false},
      {{"/M=3"}, false, 3, {}, false},
      {{"-m:12abc"}, false, 12, {}, false},
      {{"12abc"}, false, 12, {}, false},
      {{"3", "7"}, false, 7, {}, false},  // the last one counts
      {{"-u:2", "/M=-1"}, false, -1, 2, false},
      {{"/C", "/c"}, false, {}, {}, true},
      {{"-Cxyz"}, false, {}, {}, true},
      {{"99999999999"}, false, 2147483647, {}, false},  // saturates, never wraps onto a real area
      {{"/M="}, true, {}, {}, false},
      {{"/X"}, true, {}, {}, false},
      {{".5"}, true, {}, {}, false},
      {{"/M3"}, true, {}, {}, false},
      {{"/U"}, true, {}, {}, false},
      {{"/"}, true, {}, {}, false},
      {{""}, true, {}, {}, false},
      {{"3", "x"}, true, 3, {}, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    std::string shown;
    // The brackets make an empty argument visible in a failure message, as "[]".
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    EXPECT_EQ(line.usage, c.usage) << shown;
    // Once the usage text is due the reader does not start, so a usage row is judged by its flag
    // alone.
    if (c.usage) continue;
    EXPECT_EQ(line.area, c.area) << shown;
    EXPECT_EQ(line.user, c.user) << shown;
    EXPECT_EQ(line.setup, c.setup) << shown;
  }
}

}  // namespace
}  // namespace reader
