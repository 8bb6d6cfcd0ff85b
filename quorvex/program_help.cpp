/*
 * Fills the ProgramHelp from the same title, introduction and command table that the manual
 * command prints. The introduction passes through flowing(), which undoes its terminal line
 * breaks, and each table entry becomes one entry of the COMMANDS section, so a new command appears
 * here by itself. Command texts are converted from code page 437 to UTF-8 on the way.
 */
#include "quorvex/program_help.h"

#include <string_view>

#include "platform/cp437.h"
#include "quorvex/command.h"
#include "quorvex/manual_text.h"

namespace quorvex {
namespace {

// The manual's text as flowing paragraphs: its line breaks are only for the
// terminal.
std::string flowing(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Two line ends in a row separate paragraphs and are kept, the second one skipped by the extra
    // ++i. A single one becomes a blank: "a\nb\n\nc" turns into "a b\n\nc".
    const bool paragraphEnd = text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n';
    if (paragraphEnd) {
      out += "\n\n";
      ++i;
    } else {
      out += text[i] == '\n' ? ' ' : text[i];
    }
  }
  return out;
}

}  // namespace

platform::ProgramHelp quorvexHelp() {
  platform::ProgramHelp help;
  help.name = "quorvex";
  help.version = kQuorvexVersion;
  const std::string_view title = kManualTitle;
  // Takes what follows the separator: in "QUORVEX - creates" it is found at 7, so the summary
  // starts at 10. The title must keep its " - ", as npos + 3 wraps round to 2 and would cut the
  // text there.
  help.summary = std::string(title.substr(title.find(" - ") + 3));
  help.synopsis = {"[--point DIR] COMMAND [ARGUMENTS]", "--help | --version"};
  help.description = flowing(kManualText) + "\n\nquorvex manual writes the reference of every command.";
  platform::ManSection commands{"COMMANDS", "", {}};
  for (const Command& command : commandTable())
    commands.entries.push_back({platform::cp437ToUtf8(std::string(command.word) + " " + command.synopsis),
                                platform::cp437ToUtf8(command.effect)});
  // The section is copied here, so its entries have to be complete before this line.
  help.sections.push_back(commands);
  help.helpNote = "\"quorvex manual\" lists every command with its arguments.";
  help.files = {
      {"NodeInfo.Cfg", "the node configuration, in the point's directory"},
      {"BaseDesc.Vyn", "the area table, in the base directory"},
      {"MPTR*.VYN, MPKT*.VYN", "the index and the packed texts of each area"},
      {"LastRead.Vyn, DestPtr.Vyn", "last-read pointers and the personal-mail journal"},
      {"Origins.Vyn, FriendNd.Vyn, Route.Vyn", "origin lines, friends and routing rules"},
      {"Purge.Vyn, *.NEW", "a purge being put in place, finished by the next program that opens the base"},
      {"binkd.cfg, binkd.log", "binkd's configuration (the owner's only) and log, in the point's directory"},
  };
  help.environment = {{"TMP, TEMP", "the default temporary directory of a new base"},
                      {"PATH", "where poll looks for binkd, before /usr/sbin and /usr/local/sbin"}};
  return help;
}

}  // namespace quorvex
