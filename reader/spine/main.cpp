// vellumor, the point's message reader.
#include <optional>
#include <string>
#include <vector>

#include "msgbase/base.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "platform/program_help.h"
#include "platform/terminal.h"
#include "reader/session/session.h"
#include "reader/spine/main_loop.h"
#include "reader/spine/program_help.h"
#include "reader/spine/screens.h"
#include "reader/spine/start_checks.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return platform::runProgram([&] {
    if (std::optional<int> done = platform::handleStandardOptions(arguments, false, reader::readerHelp)) return *done;
    if (std::optional<int> refused = reader::checkBeforeStart(arguments, stdout)) return *refused;
    // The base first: a missing or damaged base is reported on the plain
    // terminal, before the screen is taken.
    msgbase::Base base;
    msgbase::openBase(base, msgbase::kWholeBase);
    platform::TerminalBackend terminal;
    platform::Console console(terminal);
    reader::ReaderConfig config;
    reader::Session session(base, console, config);
    return reader::runReader(session, reader::readerScreens(), arguments, true);
  });
}
