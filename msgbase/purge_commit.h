// Putting the files of a purge in place so that no stop leaves a damaged base.
//
// A purge writes every changed file anew beside the old one, with the
// extension "NEW" ("MPTR0001.NEW" beside "MPTR0001.VYN", "LastRead.NEW",
// "DestPtr.NEW"), and puts them on the disk. Then it commits: the plan
// "Purge.Vyn" in the base directory, written as "Purge.Tmp" and renamed, lists
// what is to be replaced:
//   purge
//   area N        one line for each area whose two files are replaced
//   lastread      "LastRead.NEW" replaces "LastRead.Vyn"
//   journal       "DestPtr.NEW" replaces "DestPtr.Vyn"
// Before the plan exists, a stop leaves the old base as it was (the stray NEW
// files are written anew by the next purge). Once it exists, the purge is
// finished by whoever opens the base next: each replacement that is still
// there is renamed over its old file, and the plan is removed last.
//
// The two files of an area go in as: the old index removed, the new text
// renamed, the new index renamed. So at every step each index points into its
// own text file (a missing index is an area without messages), and a program
// that knows nothing of the plan still reads whole messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

struct Base;

struct PurgePlan {
  std::vector<int> areas;
  bool lastRead = false;
  bool journal = false;
};

// "X.VYN" becomes "X.NEW": the name a file's replacement is written under.
std::string replacementName(std::string_view dosName);

// The plan's name, baseDir + "Purge.Vyn".
std::string purgePlanName(const Base& base);

// A failure of the steps below: what could not be done, for the user.
using PurgeFailure = std::optional<std::string>;

// Writes the plan and puts it on the disk; from here on the purge is done.
PurgeFailure commitPurgePlan(Base& base, const PurgePlan& plan);

// Renames every replacement of the plan that is still there over its file and
// removes the plan.
PurgeFailure installPurge(Base& base, const PurgePlan& plan);

// Finishes a purge that was stopped after its commit; nothing to do without a
// plan. A plan that cannot be carried out ends the program (exit code 1): the
// base must not be written to before it is.
void finishInterruptedPurge(Base& base);

}  // namespace msgbase
