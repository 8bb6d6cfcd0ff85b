/*
 * Turns the argument list into a `CommandLine` in one pass, without printing or leaving the
 * program. A later area or user replaces an earlier one, and a bad argument sets `usage` but does
 * not stop the pass, so a caller must look at `usage` first.
 */
#include "reader/spine/command_line.h"

#include <algorithm>
#include <limits>

#include "platform/numbers.h"

namespace reader {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of "/M=nn" or "/U=nn": the separator must be "=" or ":" and at
// least one character must follow it.
std::optional<long> optionNumber(const std::string& argument) {
  // The length test also covers the reads of `argument[2]`, and refuses "/M=" with nothing behind
  // it.
  if (argument.size() < 4 || (argument[2] != '=' && argument[2] != ':')) return std::nullopt;
  return long(std::clamp<int64_t>(platform::leadingNumber(std::string_view(argument).substr(3)),
                                  std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    if (argument.empty()) {
      line.usage = true;
    } else if (isDigit(argument[0])) {
      line.area = long(std::min<int64_t>(platform::leadingNumber(argument), std::numeric_limits<int32_t>::max()));
    } else if (argument[0] == '/' || argument[0] == '-') {
      // Clearing bit 0x20 turns "m" into "M"; a lone "/" gives a null character, which ends in
      // `usage`.
      const char option = argument.size() > 1 ? char(argument[1] & ~0x20) : '\0';
      std::optional<long> number;
      if (option == 'M' || option == 'U') number = optionNumber(argument);
      if (option == 'M' && number)
        line.area = number;
      else if (option == 'U' && number)
        line.user = number;
      else if (option == 'C')
        line.setup = true;
      else
        line.usage = true;
    } else {
      line.usage = true;
    }
  }
  return line;
}

}  // namespace reader
