// The maintenance of the base: old mail out, the files compacted.
#include "exchange/import.h"
#include "msgbase/log.h"
#include "msgbase/purge.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

using msgbase::Base;

// An area was left as it is.
constexpr int kExitPartly = 3;

bool dryRunWord(const std::string& word) { return word == "--dry-run" || word == "-n"; }

// Takes the import lock, refuses when an import was left half-way, lets msgbase::purgeBase do the
// work and then turns its summary into printed lines, log lines and an exit code. importLock stays
// in scope to the end of the function, so the lock covers the purge and its report. A dry run goes
// through the same two checks and can be refused as well.
int runPurge(Base& base, const Arguments& arguments) {
  msgbase::PurgeSettings settings;
  for (const std::string& word : arguments) {
    if (!dryRunWord(word)) usageError(*findCommand("purge"));
    settings.dryRun = true;
  }
  // No import may store mail while the files move.
  std::optional<platform::File> importLock = exchange::holdImportLock(base);
  if (!importLock) {
    std::fprintf(base.err, "quorvex purge: an import is running; try again when it has ended\n");
    return 1;
  }
  // Asked once the lock is held, so that no import can start or stop between this answer and the
  // purge.
  if (exchange::importUnfinished(base)) {
    std::fprintf(base.err, "quorvex purge: an import was stopped half-way; run quorvex import first\n");
    return 1;
  }
  msgbase::PurgeSummary summary = msgbase::purgeBase(base, settings);
  const char* name = settings.dryRun ? "purge --dry-run" : "purge";
  // A failure of the whole purge prints no area lines, and it is logged in a dry run too, unlike
  // the lines further down.
  if (summary.failure) {
    std::fprintf(base.err, "quorvex %s: %s\n", name, summary.failure->c_str());
    msgbase::logLine(base, '!', "purge: " + *summary.failure, 1);
    return 1;
  }
  for (const msgbase::AreaPurge& area : summary.areas) {
    const std::string line = msgbase::areaPurgeText(area);
    if (area.damaged) {
      std::fprintf(base.err, "%s\n", line.c_str());
    } else {
      // The copy has its tag passed through shownField for the screen; the log line below is built
      // from the tag as it came in the summary.
      msgbase::AreaPurge shown = area;
      shown.tag = msgbase::shownField(base, area.tag);
      std::fprintf(base.out, "%s\n", msgbase::areaPurgeText(shown).c_str());
    }
    // A damaged area is logged with '!' and 1, another with a blank and 4. Neither ends the loop,
    // so the areas after it are still reported.
    if (!settings.dryRun) msgbase::logLine(base, area.damaged ? '!' : ' ', "purge: " + line, area.damaged ? 1 : 4);
  }
  const std::string text = msgbase::purgeSummaryText(summary);
  std::fprintf(base.out, "quorvex %s: %s\n", name, text.c_str());
  if (!settings.dryRun) msgbase::logLine(base, ' ', "purge: " + text, 3);
  // One damaged area is enough for 3, even when others were purged.
  return summary.damagedAreas() ? kExitPartly : 0;
}

#define PURGE_EFFECT                                                                                                 \
  "Removes old mail from every area by the limits of each area (set by create or setlimits): deleted messages; received ones where "  \
  "the area kills received mail; those dated more than its days before today; then, while the area holds more "     \
  "than its number of messages, the oldest. A limit of 0 is no limit. Locked messages stay, and so does mail "      \
  "written here that has not been sent yet. Each changed area's files are written anew without the removed "        \
  "messages and the space of replaced texts, the reply links renumbered; the last-read pointers of every user and " \
  "the personal-mail journal follow the new numbers. The new files are written beside the old ones (NAME.NEW) and " \
  "renamed over them only once all are on the disk; a purge stopped at any point leaves a base that reads whole, "  \
  "and the next program that opens the base finishes a purge that was stopped during its renames. An area with a " \
  "message that cannot be read through is left as it is. With --dry-run (or -n) it only says what it would do. "   \
  "Prints a line for each area that changes and one in all: areas, messages, removed, kept, bytes freed, left as "  \
  "they are. Exit code 0; 3 when an area was left as it is; 1 when nothing could be changed (no import may run "    \
  "meanwhile, and one stopped half-way must be finished first)."

// The 0 and 1 are the least and the most arguments: the one optional word.
const Command kMaintenanceCommands[] = {
    {"purge", "[--dry-run]", PURGE_EFFECT, 0, 1, true, runPurge},
};

}  // namespace

std::span<const Command> maintenanceCommands() { return kMaintenanceCommands; }

}  // namespace quorvex
