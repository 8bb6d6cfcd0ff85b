// The nodelist of the point: the week's nodelist, its differences and the
// point lists compiled into the index the reader looks names and addresses up in.
#include <cstdio>

#include "exchange/nodelist_files.h"
#include "msgbase/log.h"
#include "msgbase/nodelist_compile.h"
#include "platform/format.h"
#include "platform/program_exit.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

// Compiled, but a list's first line does not state its own check value.
constexpr int kExitCheckValue = 3;

// Reads all the files before it compiles, so a single unreadable one ends the run by ProgramExit
// with code 1 while the index still stands as it was. What the lists are, and whether a difference
// fits, is left to compileNodelists, whose refusal comes back here as an ordinary return of 1.
int runNodelist(msgbase::Base& base, const Arguments& arguments) {
  std::vector<msgbase::ListText> lists;
  for (const std::string& name : arguments) {
    exchange::ListFileText file = exchange::readListFile(name);
    if (!file.ok) {
      msgbase::logLine(base, '!', "nodelist: " + name + ": " + file.error, 1);
      throw platform::ProgramExit(1, platform::format("quorvex nodelist: %s: %s; nothing was compiled\n",
                                                      platform::singleLine(name).c_str(), file.error.c_str()));
    }
    // The third field names the host file only when the list was given as plain text. For an
    // archive it stays empty, because the file of that name holds packed data and could not be
    // kept as the list.
    lists.push_back({platform::singleLine(name), std::move(file.text), file.plain ? name : std::string()});
  }
  const msgbase::CompileReport report = msgbase::compileNodelists(base, lists);
  for (const std::string& line : report.lines) {
    std::fprintf(report.ok ? base.out : base.err, "quorvex nodelist: %s", line.c_str());
    std::string logged = line;
    // The lines bring their own newline, which the fprintf above relies on because its format adds
    // none. The log gets the line without it; the test for an empty string must come first, as
    // back() needs at least one character.
    if (!logged.empty() && logged.back() == '\n') logged.pop_back();
    msgbase::logLine(base, report.ok ? ' ' : '!', "nodelist: " + logged, report.ok ? 3 : 1);
  }
  // A refusal goes before a wrong check value: 1 means that nothing was compiled, 3 that the index
  // was made all the same.
  if (!report.ok) return 1;
  return report.checkValueWrong ? kExitCheckValue : 0;
}

#define NODELIST_EFFECT                                                                                               \
  "Compiles the nodelist, its differences and the point lists into NodeIdx.Vyn beside the base, where the reader "  \
  "finds sysops by name and systems by address. Each FILE is a list as text or the archive it arrives in "          \
  "(NODELIST.Z75 and the like; relative names are taken in the point's directory); what it holds is told by its "   \
  "lines: a nodelist, a point list (Boss,ZONE:NET/NODE lines), or a difference (NODEDIFF), which is applied to the " \
  "nodelist of the same run or to the one compiled last, in the order of their days. The first line of each list "  \
  "must state the check value of the rest: a list that does not is compiled all the same and told, and a "          \
  "difference whose result does not match is refused. Point lists replace those compiled before; without any, the " \
  "last ones stay. Exit code 0; 3 when a list's check value did not match; 1 when a file cannot be read or a "      \
  "difference does not apply, and then nothing is compiled."

const Command kNodelistCommands[] = {
    {"nodelist", "FILE...", NODELIST_EFFECT, 1, -1, true, runNodelist},
};

}  // namespace

std::span<const Command> nodelistCommands() { return kNodelistCommands; }

}  // namespace quorvex
