// The commands of quorvex: one short-lived process per command line.
//
// Each command is a row of a table: its word (matched without regard to case),
// the synopsis of its arguments, what it does (the manual prints both), how
// many arguments it takes, and the function that runs it. The groups of
// commands live in their own files; commandTable() joins them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/base.h"

namespace quorvex {

using Arguments = std::vector<std::string>;  // the words after the command word, in CP437

struct Command {
  const char* word;       // lower case; matched without regard to case
  const char* synopsis;   // e.g. "INDEX ZONE NET NODE POINT [DOMAIN]"
  const char* effect;     // one or more sentences for the manual
  int minArguments;
  int maxArguments;       // -1: no upper limit
  bool opensBase;         // false only for the commands that make or need no base
  // Runs the command on an opened base (or a fresh Base when !opensBase);
  // returns the exit code. Refusals end the program through ProgramExit.
  int (*run)(msgbase::Base& base, const Arguments& arguments);
  // Reads and writes the tables of the base (the area table, the node
  // configuration, origins, friends, routes): the whole command then runs
  // under the tables' lock, from the reading of the base to its last write.
  bool changesTables = false;
};

// The groups of commands, each defined in its own file.
std::span<const Command> configurationCommands();  // node configuration, areas, listings
std::span<const Command> tableCommands();          // origins, friends, routes
std::span<const Command> messageCommands();        // posting, message status, pointers
std::span<const Command> linkCommands();           // reply links between messages
std::span<const Command> exchangeCommands();       // mail in and out: import, export
std::span<const Command> pointCommands();          // the point's calls of its boss: binkdconfig, poll
std::span<const Command> nodelistCommands();       // the nodelist and the point lists compiled
std::span<const Command> maintenanceCommands();    // old mail out of the base: purge
std::span<const Command> checkCommands();          // the integrity check and repair
std::span<const Command> programCommands();        // the manual

// Every command, in the order the manual lists them.
std::vector<Command> commandTable();

// The command for a word, or nullptr.
const Command* findCommand(std::string_view word);

// Ends the program with the one-line usage of a command on the error output and
// exit code 1.
[[noreturn]] void usageError(const Command& command);

// Runs a whole command line (the words after the program name) on `base`.
int runCommandLine(msgbase::Base& base, const Arguments& words);

}  // namespace quorvex
