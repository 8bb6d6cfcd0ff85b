// install: sets up a new point in the current directory.
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/installer.h"
#include "install/quorvex_program.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"

namespace {

bool localeSpeaksUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  const std::string name = codeset ? codeset : "";
  std::setlocale(LC_CTYPE, "C");
  return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

}  // namespace

int main() {
  const char* path = std::getenv("PATH");
  const install::InstallerPlace place{install::runningProgram(), path ? path : ""};
  return platform::runProgram([&] {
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
    const bool utf8 = localeSpeaksUtf8();
    for (const std::string& row : lastScreen) {
      const std::string text = utf8 ? platform::cp437ToUtf8(row) : row;
      std::printf("%s\n", text.c_str());
    }
    return code;
  });
}
