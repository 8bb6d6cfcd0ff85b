// The manual: the reference of every command, made from the command table.
#include <string_view>

#include "quorvex/command.h"
#include "quorvex/manual_text.h"

namespace quorvex {
namespace {

constexpr int kManualWidth = 76;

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
  std::fprintf(base.out, "%s\n\nUsage: quorvex COMMAND [ARGUMENTS]\n\n%s\n\nCommands:\n", kManualTitle, kManualText);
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
