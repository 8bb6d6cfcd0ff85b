// quorvex: creates and configures the message base, one command per process.
#include <unistd.h>

#include "platform/format.h"
#include "platform/program_exit.h"
#include "quorvex/command.h"
#include "quorvex/terminal_text.h"

int main(int argc, char** argv) {
  msgbase::Base base;
  return platform::runProgram([&] {
    bool utf8 = quorvex::localeSpeaksUtf8();
    quorvex::Arguments words;
    for (int i = 1; i < argc; ++i) {
      if (!utf8) {
        words.emplace_back(argv[i]);
        continue;
      }
      auto word = quorvex::utf8ToCp437(argv[i]);
      if (!word)
        throw platform::ProgramExit(
            1, platform::format("quorvex: \"%s\" holds a character that code page 437 does not have\n", argv[i]));
      words.push_back(*word);
    }
    if (::isatty(STDOUT_FILENO)) base.out = quorvex::openTerminalWriter(stdout, utf8);
    if (::isatty(STDERR_FILENO)) base.err = quorvex::openTerminalWriter(stderr, utf8);
    int code = quorvex::runCommandLine(base, words);
    if (base.out != stdout) std::fclose(base.out);
    if (base.err != stderr) std::fclose(base.err);
    return code;
  });
}
