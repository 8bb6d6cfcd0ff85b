#include "msgbase/purge_commit.h"

#include <sstream>

#include "msgbase/area_files.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "platform/dos_file.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {

using platform::fileExists;
using platform::format;

// Only the part after the last dot is exchanged, so two files that differ just in their extension
// would share one replacement name. A name without a dot gets the extension appended.
std::string replacementName(std::string_view dosName) {
  std::string name(dosName);
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".NEW";
}

std::string middleIndexName(std::string_view dosName) {
  std::string name = replacementName(dosName);
  return name.substr(0, name.size() - 3) + "MID";
}

std::string purgePlanName(const Base& base) { return baseFile(base, "Purge.Vyn"); }

namespace {

std::string planText(const PurgePlan& plan) {
  std::string text = "purge\n";
  for (const PlannedArea& a : plan.areas)
    text += a.moved() ? format("area %d %lld %lld\n", a.area, (long long)a.copyAt, (long long)a.newSize)
                      : format("area %d\n", a.area);
  if (plan.lastRead) text += "lastread\n";
  if (plan.journal) text += "journal\n";
  return text;
}

// The plan on disk; lines it does not know and areas outside the base are left out.
std::optional<PurgePlan> readPlan(Base& base) {
  platform::File file = platform::File::open(purgePlanName(base), platform::FileMode::read);
  if (!file) return std::nullopt;
  std::string text;
  char block[4096];
  for (size_t got; (got = file.read(block, sizeof block)) > 0;) text.append(block, got);
  PurgePlan plan;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "area") {
      long area = -1;
      long long copyAt = -1, newSize = 0;
      if (!(words >> area) || area < 0 || area >= base.node.areaCount) continue;
      PlannedArea planned{int(area)};
      if (words >> copyAt >> newSize && copyAt >= 0 && newSize >= 0) {
        planned.copyAt = copyAt;
        planned.newSize = newSize;
      }
      plan.areas.push_back(planned);
    } else if (word == "lastread") {
      plan.lastRead = true;
    } else if (word == "journal") {
      plan.journal = true;
    }
  }
  return plan;
}

PurgeFailure renameOver(const std::string& from, const std::string& to) {
  if (platform::renameFile(from, to)) return std::nullopt;
  return format("cannot rename %s to %s", from.c_str(), to.c_str());
}

// Renames `replacement` over `target` when it is still there.
PurgeFailure installOne(const std::string& target, const std::string& replacement) {
  if (!fileExists(replacement)) return std::nullopt;
  return renameOver(replacement, target);
}
PurgeFailure installOne(const std::string& target) { return installOne(target, replacementName(target)); }

// The last step of a moved area: the copy behind the new text cut off, unless
// the file is no longer the text replacement as it was renamed in.
PurgeFailure cutCopy(const std::string& text, const PlannedArea& planned) {
  if (platform::fileSize(text) != planned.copyAt + planned.newSize) return std::nullopt;
  platform::File file = platform::File::open(text, platform::FileMode::update);
  if (!file || !file.truncate(planned.newSize) || !file.sync() || !file.close())
    return format("cannot write %s", text.c_str());
  return std::nullopt;
}

PurgeFailure installArea(Base& base, const PlannedArea& planned) {
  const std::string index = indexFileName(base, planned.area);
  const std::string text = textFileName(base, planned.area);
  if (planned.moved()) {
    // The order of purge_commit.h: each index in place reads the text file in place.
    if (PurgeFailure failure = installOne(index, middleIndexName(index))) return failure;
    if (PurgeFailure failure = installOne(text)) return failure;
    if (PurgeFailure failure = installOne(index)) return failure;
    // The new index must be in place on the disk before the copy it no longer needs goes.
    if (!platform::syncDirectory(base.node.baseDir.str())) return format("cannot write %s", index.c_str());
    return cutCopy(text, planned);
  }
  // The old index goes first, and only while the new one waits: an index is
  // never left pointing into the other text file.
  if (fileExists(replacementName(text)) && fileExists(replacementName(index)) && fileExists(index)) {
    if (!platform::removeFile(index)) return format("cannot remove %s", index.c_str());
  }
  if (PurgeFailure failure = installOne(text)) return failure;
  return installOne(index);
}

}  // namespace

// The plan is written and synced under a temporary name first, so a half-written plan does not
// appear under the real one. The directory is synced before the rename for the replacements' names
// and after it for the plan's.
PurgeFailure commitPurgePlan(Base& base, const PurgePlan& plan) {
  const std::string name = purgePlanName(base);
  const std::string temporary = baseFile(base, "Purge.Tmp");
  const std::string text = planText(plan);
  platform::File file = platform::File::open(temporary, platform::FileMode::create);
  if (!file || !file.write(text.data(), text.size()) || !file.sync() || !file.close()) {
    platform::removeFile(temporary);
    return format("cannot write %s", temporary.c_str());
  }
  // The replacements must be on the disk before the plan that names them.
  if (!platform::syncDirectory(base.node.baseDir.str()) || !platform::renameFile(temporary, name) ||
      !platform::syncDirectory(base.node.baseDir.str())) {
    platform::removeFile(temporary);
    return format("cannot write %s", name.c_str());
  }
  return std::nullopt;
}

PurgeFailure installPurge(Base& base, const PurgePlan& plan) {
  noteAreaFilesChanged(base);
  for (const PlannedArea& planned : plan.areas)
    if (PurgeFailure failure = installArea(base, planned)) return failure;
  if (plan.lastRead)
    if (PurgeFailure failure = installOne(lastReadFileName(base))) return failure;
  if (plan.journal)
    if (PurgeFailure failure = installOne(destPtrFileName(base))) return failure;
  const std::string name = purgePlanName(base);
  if (!platform::syncDirectory(base.node.baseDir.str()) || !platform::removeFile(name))
    return format("cannot remove %s", name.c_str());
  platform::syncDirectory(base.node.baseDir.str());
  return std::nullopt;
}

void finishInterruptedPurge(Base& base) {
  // A first look without the lock, so that opening a base with no plan does not have to wait for
  // it.
  if (!readPlan(base)) return;
  // Another program may be finishing the same plan: the plan read again under
  // the lock is the one still to be installed, if any.
  const BaseLock held = valueOrExit(base, lockWholeBase(base));
  std::optional<PurgePlan> plan = readPlan(base);
  if (!plan) return;
  if (PurgeFailure failure = installPurge(base, *plan))
    throw platform::ProgramExit(
        1, format("An interrupted purge of the base cannot be finished: %s\a\n", failure->c_str()));
}

}  // namespace msgbase
