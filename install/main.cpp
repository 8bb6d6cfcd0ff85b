// vellumor-install: sets up a new point in the current directory (or the one
// that --point names).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "install/installer.h"
#include "install/program_help.h"
#include "install/quorvex_program.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/locale_charset.h"
#include "platform/program_exit.h"
#include "platform/program_help.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  const char* path = std::getenv("PATH");
  const install::InstallerPlace place{install::runningProgram(), path ? path : ""};
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return platform::runProgram([&] {
    if (std::optional<int> done = platform::handleStandardOptions(arguments, false, install::installerHelp)) return *done;
    if (!arguments.empty())
      throw platform::ProgramExit(1, "vellumor-install takes no arguments; vellumor-install --help shows the usage\n");
    std::vector<std::string> lastScreen;
    int code;
    {
      platform::TerminalBackend terminal;
      platform::Console console(terminal);
      code = install::runInstaller(console, place);
      lastScreen = platform::screenRows(console);
    }
    // The last screen (the list of files and the closing line, or why the run
    // stopped) stays readable in the terminal once the screen is given back.
    while (!lastScreen.empty() && lastScreen.back().empty()) lastScreen.pop_back();
    const bool utf8 = platform::localeSpeaksUtf8();
    for (const std::string& row : lastScreen) {
      const std::string text = utf8 ? platform::cp437ToUtf8(row) : row;
      std::printf("%s\n", text.c_str());
    }
    return code;
  });
}
