/*
 * Ends the program by throwing ProgramExit with code 2 when an argument is too long for its field;
 * a text of exactly the maximum length passes.
 */
#include "msgbase/argument_checks.h"

#include "platform/ascii_case.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {

std::string upperCase(std::string_view text) { return platform::upperAscii(text); }

void requireFits(std::string_view text, size_t maxLength, const char* what) {
  if (text.size() <= maxLength) return;
  // The copy supplies the terminating zero that %s needs and a string_view does not promise.
  std::string shown(text);
  throw platform::ProgramExit(
      2, platform::format("\"%s\" is too long to be %s (at most %zu characters)\a\n", shown.c_str(), what, maxLength));
}

void requireProgramFits(std::string_view program, std::string_view parameters) {
  if (program.size() > 12)
    throw platform::ProgramExit(2, "Name too long to be an executable program: complete path is not needed\a\n");
  if (parameters.size() > 39) throw platform::ProgramExit(2, "Too many parameters\a\n");
}

}  // namespace msgbase
