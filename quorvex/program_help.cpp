/*
 * Builds the description of the program from the same command table and introduction that the
 * manual command uses, so a new command shows up here without an edit. The introduction is
 * reflowed into paragraphs, the table entries are converted from code page 437 to UTF-8, and the
 * remaining texts are written out here. The main program hands quorvexHelp to its option handling,
 * which runs before any command.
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
  // A single line end becomes a blank and a pair of them stays a paragraph break: "a\nb\n\nc"
  // gives "a b\n\nc".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The bounds check comes before the look at the next character, so a line end that closes the
    // text counts as a single one and becomes a blank.
    const bool paragraphEnd = text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n';
    if (paragraphEnd) {
      out += "\n\n";
      // Skips the second line end of the pair, which would otherwise add a blank at the start of
      // the next paragraph.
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
  // Takes what follows the dash: the separator is at position 7 of the title, so the summary
  // starts at 10 with "creates". The title must keep its " - ", since a failed search plus 3 wraps
  // round to 2 and would cut the text there.
  help.summary = std::string(title.substr(title.find(" - ") + 3));
  help.synopsis = {"[--point DIR] COMMAND [ARGUMENTS]", "--help | --version"};
  // The introduction has no line end of its own at the close, so the two added here make the last
  // sentence a separate paragraph.
  help.description = flowing(kManualText) + "\n\nquorvex manual writes the reference of every command.";
  platform::ManSection commands{"COMMANDS", "", {}};
  for (const Command& command : commandTable())
    commands.entries.push_back({platform::cp437ToUtf8(std::string(command.word) + " " + command.synopsis),
                                platform::cp437ToUtf8(command.effect)});
  // The section is copied in, so its entries have to be complete by now.
  help.sections.push_back(commands);
  help.helpNote = "\"quorvex manual\" lists every command with its arguments.";
  help.files = {
      {"NodeInfo.Cfg", "the node configuration, in the point's directory"},
      {"BaseDesc.Vyn", "the area table, in the base directory"},
      {"MPTR*.VYN, MPKT*.VYN", "the index and the packed texts of each area"},
      {"LastRead.Vyn, DestPtr.Vyn", "last-read pointers and the personal-mail journal"},
      {"Origins.Vyn, FriendNd.Vyn, Route.Vyn", "origin lines, friends and routing rules"},
      {"Purge.Vyn, *.NEW, *.MID", "a purge being put in place, finished by the next program that opens the base"},
      {"binkd.cfg, binkd.log", "binkd's configuration (the owner's only) and log, in the point's directory"},
  };
  // Empty lines separate the codes, and adjacent literals join without a blank, so each continued
  // piece has to carry its own.
  help.exitStatus =
      "0: the command did what it was asked.\n\n"
      "1: a command line it cannot take (no command, an unknown one, wrong arguments, a character that code "
      "page 437 lacks, --point without a directory, a size other than TINY, SMALL, MEDIUM, LARGE or EXTRA-LARGE); a "
      "fatal error of the base (a damaged or unwritable file, exhausted memory); a lock that another program "
      "held too long; an import while another one works on the inbound; a purge while an import runs or was "
      "stopped half-way, or one that fails; an interrupted purge that cannot be finished; poll without "
      "binkd.cfg or without binkd; binkdconfig or poll that cannot write their files; nodelist given a file it "
      "cannot read or a difference that does not fit its list (nothing is compiled then).\n\n"
      "2: no point or no base: NodeInfo.Cfg or the base files missing or unreadable, or the --point directory "
      "unusable; an argument the base refuses: a text too long for its field, a friend number out of range "
      "or not defined; binkdconfig or poll refusing the base's settings (no main address, no boss, an "
      "unusable session password or host).\n\n"
      "3: import, export or poll set mail aside or left some for the next run; check found problems (with "
      "--repair: problems it could not repair); nodelist compiled a list whose first line states another check "
      "value than its text has.\n\n"
      "4: poll could not call the boss; what was exported waits in the outbound for the next poll.\n\n"
      "15 and 16: the area table could not be managed or read.";
  help.environment = {{"TMP, TEMP", "the default temporary directory of a new base"},
                      {"PATH", "where poll looks for binkd, before /usr/sbin and /usr/local/sbin"}};
  return help;
}

}  // namespace quorvex
