// The reader's command line: an area number, "/M=" area, "/U=" user and "/C".
//
// Each argument is judged by its first character; option letters are taken in
// either case, "-" serves as well as "/", and "=" or ":" separates an option
// from its number. Numbers are the decimal digits up to the first other
// character, so "12abc" is 12. Anything else asks for the usage text.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace reader {

struct CommandLine {
  bool usage = false;          // a bad argument: print the usage text and leave with code 1
  std::optional<long> area;    // the last area named
  std::optional<long> user;    // the last user named
  bool setup = false;          // "/C": enter the setup before reading
};

CommandLine parseCommandLine(std::span<const std::string> arguments);

// The usage text, line by line as it is printed.
inline constexpr const char* kUsageLines[] = {
    "usage: VELLUMOR [[/M=]message_area#] [/U=user#] [/C]\n",
    "/M=nn: selects message area\n",
    "/U=nn: selects user\n",
    "/C: enters setup\n",
};

}  // namespace reader
