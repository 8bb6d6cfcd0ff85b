/*
 * Turns down a run that cannot start, checking the arguments before the directory, so a bad
 * command line gets the usage text even outside a point.
 */
#include "reader/spine/start_checks.h"

#include "platform/dos_file.h"
#include "platform/program_exit.h"
#include "reader/spine/command_line.h"

namespace reader {

std::optional<int> checkBeforeStart(std::span<const std::string> arguments, std::FILE* out) {
  if (parseCommandLine(arguments).usage) {
    for (const char* line : kUsageLines) std::fputs(line, out);
    std::fputs("\a", out);
    std::fflush(out);
    return 1;
  }
  if (!platform::fileExists("NodeInfo.Cfg")) throw platform::ProgramExit(2, kNoPointHere);
  return std::nullopt;
}

}  // namespace reader
