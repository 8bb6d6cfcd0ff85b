// The manual: the reference of every command, made from the command table.
#include <string_view>

#include "quorvex/command.h"

namespace quorvex {
namespace {

constexpr int kManualWidth = 76;

const char* const kIntroduction =
    "QUORVEX - creates and configures the message base of a FidoNet point\n"
    "\n"
    "Usage: quorvex COMMAND [ARGUMENTS]\n"
    "\n"
    "Each run carries out one command in the current directory, where it finds\n"
    "NodeInfo.Cfg; the base files are in the base directory that NodeInfo.Cfg names.\n"
    "Command words are matched without regard to case. Arguments that hold blanks\n"
    "are written in double quotes. Numbers are read the usual way: leading blanks,\n"
    "an optional sign and the digits up to the first other character (\"12abc\" is 12,\n"
    "\"abc\" is 0). Directory and file names are DOS names: a backslash or a slash\n"
    "separates them, case does not matter. Where the terminal speaks UTF-8, the\n"
    "arguments are stored in code page 437 and the output is shown in UTF-8.\n"
    "\n"
    "Wrong or missing arguments print the usage of the command and end with exit\n"
    "code 1 without changing anything. Exit codes: 0 done; 1 a refused argument or\n"
    "a damaged base; 2 a missing NodeInfo.Cfg or base, or a refused directory, file\n"
    "or program name; 3 problems found by check; 15 and 16 errors of the area table.\n"
    "\n"
    "Commands:\n";

// Writes `text` wrapped at the manual's width, each line indented by `indent`.
void writeWrapped(std::FILE* out, std::string_view text, int indent) {
  size_t start = 0;
  while (start < text.size()) {
    size_t width = size_t(kManualWidth - indent);
    size_t end = text.size();
    if (end - start > width) {
      end = text.rfind(' ', start + width);
      if (end == std::string_view::npos || end <= start) end = start + width;
    }
    std::fprintf(out, "%*s%.*s\n", indent, "", int(end - start), text.data() + start);
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
}

int manual(msgbase::Base& base, const Arguments&) {
  std::fputs(kIntroduction, base.out);
  for (const Command& command : commandTable()) {
    std::fprintf(base.out, "\n  %s %s\n", command.word, command.synopsis);
    writeWrapped(base.out, command.effect, 6);
  }
  return 0;
}

const Command kProgramCommands[] = {
    {"manual", "", "Writes this reference of every command on standard output.", 0, 0, false, manual},
};

}  // namespace

std::span<const Command> programCommands() { return kProgramCommands; }

}  // namespace quorvex
