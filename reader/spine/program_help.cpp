/*
 * Builds the reader's help record, partly from kUsageLines and partly from text written here. The
 * first usage line becomes the synopsis and each later one an option, so a switch added to that
 * array appears in the help with no change here. The description, sections and exit codes are
 * plain text that nothing ties to the code they describe, so a change in behaviour has to be
 * carried over by hand.
 */
#include "reader/spine/program_help.h"

#include <string_view>

#include "reader/spine/command_line.h"

namespace reader {
namespace {

// "usage: VELLUMOR [[/M=]message_area#] ..." without its first two words.
std::string argumentForms() {
  std::string_view first = kUsageLines[0];
  // The inner find gives the space after "usage:" (6) and the outer one the space after the
  // program name (15), so 16 characters go and the text starts at "[[/M=]". With fewer than two
  // spaces the outer find gives npos, npos + 1 wraps to 0 and the line stays whole.
  first.remove_prefix(first.find(' ', first.find(' ') + 1) + 1);
  if (!first.empty() && first.back() == '\n') first.remove_suffix(1);
  return std::string(first);
}

// The switch lines "/M=nn: selects message area" as options.
std::vector<platform::HelpEntry> switchEntries() {
  std::vector<platform::HelpEntry> entries;
  for (size_t i = 1; i < std::size(kUsageLines); ++i) {
    std::string_view line = kUsageLines[i];
    // The lines carry their own newline because checkBeforeStart prints them with fputs, which
    // adds none.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    // For "/M=nn: selects message area" colon is 5, giving "/M=nn" and, from 7, "selects message
    // area". Each line after the first must hold ": ", since npos + 2 wraps to 1 and the split
    // would no longer part switch from text.
    const size_t colon = line.find(": ");
    entries.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 2))});
  }
  return entries;
}

}  // namespace

platform::ProgramHelp readerHelp() {
  platform::ProgramHelp help;
  help.name = "vellumor";
  help.version = kReaderVersion;
  help.summary = "the full-screen off-line mail reader and editor of a FidoNet point";
  // The --point form is added by hand, as the usage line does not name it.
  help.synopsis = {"[--point DIR] " + argumentForms(), "--help | --version"};
  help.description =
      "vellumor reads and writes the mail of a FidoNet point in its message base: netmail, echomail "
      "and local areas, shown full-screen with the keyboard and the mouse, in Italian or English.\n\n"
      "It starts in the area that its arguments name (an area number, /M=, or the area list when none "
      "is named), on the last message the user read there. Switches are taken in either case, and - "
      "serves as well as /. On the screen, ? or F1 shows the keys of each screen; S leaves.\n\n"
      "The first start in a point asks for the language and the command of the user's editor, and "
      "writes Vellumor.Cfg; /C or the U key changes every setting afterwards.";
  help.options = switchEntries();
  help.environment = {
      {"COMSPEC, SHELL", "the command interpreter of outside programs (else /bin/sh)"},
  };
  help.files = {
      {"NodeInfo.Cfg", "the node configuration: the point's addresses, users and the base directory"},
      {"Vellumor.Cfg", "the reader's own settings, colours and personal quotes"},
      {"alias.lst", "name aliases for the input lines"},
      {"MsgTmp", "the text of a message while it is written or shown by an outside program"},
  };
  help.sections.push_back({"UNREAD MAIL AND LISTS",
                           "The area list shows how many messages each area holds and how many of them lie "
                           "after the user's last-read pointer (new); on an 80-column screen only the new "
                           "count fits, written as \"3 new\" at the end of the description.",
                           {
                               {"W", "in the viewer: the next area with new mail, in table order and round to "
                                     "the first; says so when no other area has any"},
                               {"Z", "in the viewer and the message list: asks, then marks every message of the "
                                     "area as read (the last-read pointer on its last message)"},
                               {"Home, End", "in the message list, the area list, the origin list and the search "
                                             "results: the first and the last entry"},
                           }});
  help.sections.push_back(
      {"THE NODELIST",
       "With a nodelist compiled by quorvex nodelist, the netmail recipient's name is also looked up among the "
       "nodelist's sysops when the user lists do not hold it (\"Surname, First names\" as in the user lists; a "
       "surname alone finds every sysop of it); when several match, a list shows them to choose from. A netmail to "
       "an address the nodelist does not hold asks \"2:332/999 is not in the nodelist of day 275; post anyway? "
       "[y/N]\" before it is posted.",
       {
           {"Q", "in the viewer: the sender's system, place, sysop, flags and phone from the nodelist (a point that "
                 "no point list holds is shown by its node)"},
       }});
  // Codes 1 and 2 must agree with checkBeforeStart, which returns the one and throws ProgramExit
  // with the other.
  help.exitStatus =
      "0 after the orderly exit; 1 after the usage text (an argument it does not know), a fatal error "
      "of the base, or a terminal that cannot place the cursor (TERM=dumb); 2 when the directory holds "
      "no point (no NodeInfo.Cfg: make one with vellumor-install or quorvex set) or the base is "
      "missing; 15 and 16 for errors of the area table.";
  return help;
}

}  // namespace reader
