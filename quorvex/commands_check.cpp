// The integrity check of the base and its repair.
#include <strings.h>

#include "exchange/secret_files.h"
#include "msgbase/base_check.h"
#include "msgbase/log.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

// Returned by a plain check that finds anything and by a repair that leaves something behind;
// usage errors keep exit code 1.
constexpr int kProblemsFound = 3;

// Checks the base anew on each call, so a call after the repair reports what is still wrong then.
// Returns true when there was at least one finding.
bool printFindings(msgbase::Base& base, const char* prefix) {
  std::vector<msgbase::CheckFinding> findings = msgbase::checkBase(base);
  for (const auto& finding : findings)
    std::fprintf(base.out, "%s%s\n", prefix, msgbase::describeFinding(finding).c_str());
  return !findings.empty();
}

int check(msgbase::Base& base, const Arguments& arguments) {
  const bool repair = !arguments.empty();
  // The table allows at most one argument, so this is the only word to test; any other than
  // --repair, in whatever case, ends with the usage.
  if (repair && ::strcasecmp(arguments[0].c_str(), "--repair") != 0) usageError(*findCommand("check"));
  // The row of this command has opensBase false, so runCommandLine has opened neither base nor
  // log, and the command must do both for itself.
  msgbase::openBase(base, msgbase::kNodeConfigOnly);
  // Not a fault of the base, so no reason for another exit code.
  for (const std::string& file : exchange::secretFilesReadableByOthers(base))
    std::fprintf(base.out, "Warning: %s holds or carries a password and others can read it (chmod 600 it)\n",
                 file.c_str());
  // A sound base ends here even with --repair: nothing is rewritten and the log is not opened.
  if (!printFindings(base, "")) {
    std::fputs("No problems found.\n", base.out);
    return 0;
  }
  if (!repair) {
    std::fputs("The base has problems; \"quorvex check --repair\" mends what can be mended.\n", base.out);
    return kProblemsFound;
  }
  // The log is opened only once there is something to repair, so a plain check adds no line to it.
  msgbase::openLog(base);
  for (const std::string& change : msgbase::repairBase(base)) {
    std::fprintf(base.out, "Repaired: %s\n", change.c_str());
    msgbase::logLine(base, '!', "Repaired: " + change, 2);
  }
  msgbase::closeLog(base);
  // The second check decides the exit code, not the list of repairs: a base with ten faults mended
  // and one left still returns 3.
  if (printFindings(base, "Not repaired: ")) return kProblemsFound;
  std::fputs("The base is repaired.\n", base.out);
  return 0;
}

// The arguments are limited to 0 or 1. The false is opensBase, and changesTables stays false, as
// commandTable() sets it for other groups only.
const Command kCheckCommands[] = {
    {"check", "[--repair]",
     "Checks the base without changing it: the sizes of its tables and files, every index record and the text "
     "record it names, reply links, text records that no index names, the journal of personal mail and the "
     "last-read pointers. Prints each problem with its area and message and ends with exit code 3 when it finds "
     "any. With --repair it then mends what can be mended without losing a message: partial records are cut "
     "off, an index record whose text is missing is dropped (later messages move down by one), a text record "
     "without an index record is indexed again in the place its text takes among the others (later messages "
     "move up by one; the older texts that replaced messages leave behind stay as they are), damaged bytes at "
     "the end of a text file are cut, and journal "
     "records and pointers that name no message are dropped or brought inside their area. Every file is "
     "written anew beside the old one and renamed over it. Exit code 0 when the base is sound afterwards.",
     0, 1, false, check},
};

}  // namespace

// The span refers to a static array and stays valid for the whole run.
std::span<const Command> checkCommands() { return kCheckCommands; }

}  // namespace quorvex
