// Putting the files of a purge in place so that no stop leaves a damaged base.
//
// A purge writes every changed file anew beside the old one, with the
// extension "NEW" ("MPTR0001.NEW" beside "MPTR0001.VYN", "LastRead.NEW",
// "DestPtr.NEW"), and puts them on the disk. Then it commits: the plan
// "Purge.Vyn" in the base directory, written as "Purge.Tmp" and renamed, lists
// what is to be replaced:
//   purge
//   area N A S    the two files of area N go in through the steps below; the
//                 new text file is S bytes long, its copy starts at A
//   area N        the index of area N replaced as it is (see below)
//   lastread      "LastRead.NEW" replaces "LastRead.Vyn"
//   journal       "DestPtr.NEW" replaces "DestPtr.Vyn"
// Before the plan exists, a stop leaves the old base as it was (the stray NEW
// files are written anew by the next purge). Once it exists, the purge is
// finished by whoever opens the base next: each replacement that is still
// there goes in, and the plan is removed last.
//
// An area's index and text file cannot both be renamed at once, and the
// compacted records lie at other places than the old ones. So every index
// that is ever under the area's name points into a text file under its name
// that holds its records, and a program that knows nothing of the plan reads
// either the old messages or the kept ones, each whole:
//   before the plan  the new text (S bytes) is copied into the old text file
//                    at A, behind every record the old index names: the old
//                    index still reads the old messages;
//                    "X.MID" is the new index with A added to each text
//                    position, so it reads the kept messages from that copy;
//                    the text replacement holds the new text at 0 and again
//                    at A (a hole in between), read right by both new indexes
//   1. "X.MID" renamed over the index
//   2. the text replacement renamed over the text file
//   3. the index replacement renamed over the index
//   4. the text file cut to S bytes, when it is still A + S long.
// Each step that is done leaves its replacement gone, so a stopped install
// goes on where it stopped. A purge that fails before its plan cuts the copy
// off again, and an old text file ending in its two closing zeros has the
// copy start on them, so that even a stop before the plan leaves whole
// records only (the copy's are earlier texts of kept messages).
//
// A line "area N" is a repair's: its index keeps the text positions, and the
// repair cuts a text file's damaged end in place before its plan, since the
// old index names none of those bytes either; the index replacement alone is
// renamed. When a text replacement waits too (a plan of an older purge), the
// old index is removed first, so that no index names the other text file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

struct Base;

struct PlannedArea {
  int area = 0;
  int64_t copyAt = -1;  // A above; -1 for an area replaced as it is
  int64_t newSize = 0;  // S above

  bool moved() const { return copyAt >= 0; }
};

struct PurgePlan {
  std::vector<PlannedArea> areas;
  bool lastRead = false;
  bool journal = false;
};

// "X.VYN" becomes "X.NEW": the name a file's replacement is written under.
std::string replacementName(std::string_view dosName);
// "X.VYN" becomes "X.MID": the index of the first step above.
std::string middleIndexName(std::string_view dosName);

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
