// quorvex: creates and configures the message base, one command per process.
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/locale_charset.h"
#include "platform/program_exit.h"
#include "platform/program_help.h"
#include "quorvex/command.h"
#include "quorvex/program_help.h"
#include "quorvex/terminal_text.h"

int main(int argc, char** argv) {
  msgbase::Base base;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return platform::runProgram([&] {
    // Only the words before the command word can be options: the command's
    // own arguments are data, whatever they look like.
    if (std::optional<int> done = platform::handleStandardOptions(arguments, true, quorvex::quorvexHelp)) return *done;
    const platform::Charset locale = platform::localeCharset();
    const bool utf8 = locale == platform::Charset::utf8;
    quorvex::Arguments words;
    for (const std::string& argument : arguments) {
      auto word = quorvex::commandWord(argument, locale);
      if (!word)
        throw platform::ProgramExit(
            1, platform::format("quorvex: \"%s\" holds a character that code page 437 does not have\n",
                                argument.c_str()));
      words.push_back(*word);
    }
    if (::isatty(STDOUT_FILENO)) {
      base.out = quorvex::openTerminalWriter(stdout, utf8);
      if (base.out != stdout) base.fieldOnOut = quorvex::markedField;
    }
    if (::isatty(STDERR_FILENO)) base.err = quorvex::openTerminalWriter(stderr, utf8);
    int code = quorvex::runCommandLine(base, words);
    if (base.out != stdout) std::fclose(base.out);
    if (base.err != stderr) std::fclose(base.err);
    return code;
  });
}
