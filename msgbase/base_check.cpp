#include "msgbase/base_check.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "msgbase/area_record.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/base_check_reindex.h"
#include "msgbase/base_scan.h"
#include "msgbase/friends.h"
#include "msgbase/log.h"
#include "msgbase/message_writer.h"
#include "msgbase/origin_table.h"
#include "msgbase/pointers.h"
#include "msgbase/purge_commit.h"
#include "msgbase/routes.h"
#include "platform/dos_file.h"
#include "platform/file_replace.h"
#include "platform/format.h"
#include "platform/le_bytes.h"

namespace msgbase {
namespace {

using platform::format;
using Bytes = std::vector<uint8_t>;

// What one run of the check (or of the repair) gathers.
struct Survey {
  Base& base;
  // When false, new numbers and filled tables are still worked out in memory, but each function
  // that writes returns before doing so.
  bool repair;
  std::vector<CheckFinding> findings;
  std::vector<std::string> done;

  void baseFinding(FindingKind kind, const std::string& file, std::string text) {
    findings.push_back({kind, -1, -1, file, std::move(text)});
  }
  void areaFinding(FindingKind kind, int area, int message, std::string text) {
    findings.push_back({kind, area, message, {}, std::move(text)});
  }

  // Files whose changes go in together: areas whose messages change numbers,
  // and the journal and pointers that follow those numbers. They are written
  // beside the old files and put in place as one, as purge_commit.h describes,
  // so a repair stopped half-way never leaves a journal or a pointer naming
  // messages by the numbers of another index.
  PurgePlan renumbering;

  // The files of the area being surveyed; each area's are read into the
  // storage of the one before.
  AreaFileBytes areaFiles;
};

// How an area's messages are numbered after its repair: the new number of each
// old one (-1 for a dropped message) and the messages indexed anew.
struct AreaOutcome {
  int oldCount = 0;           // index records found
  int count = 0;              // messages after the repair
  std::vector<int> renumber;  // of each index record found
  struct Reindexed {
    int message;
    std::string toName;
  };
  std::vector<Reindexed> reindexed;

  bool names(int message) const { return message >= 0 && message < oldCount; }
  // The new number of an old message, -1 when it was dropped.
  int newNumber(int message) const { return renumber[size_t(message)]; }
  // Where a pointer at an old message goes: to it, or to the message that takes
  // the place of a dropped one (the next one kept), inside the area.
  int pointerTo(int message) const {
    auto kept = std::find_if(renumber.begin() + message, renumber.end(), [](int n) { return n >= 0; });
    return kept != renumber.end() ? *kept : std::max(count - 1, 0);
  }
};

// The addressees of the journal's records of each message of an area, in their
// order, by the message's number before the repair.
using JournalNames = std::vector<std::vector<std::string>>;

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole.
std::string shortName(const std::string& dosName) { return dosName.substr(dosName.find_last_of("\\/") + 1); }

// Each file is written whole beside the old one and then renamed over it.
void replaceFile(Base& base, const std::string& dosName, const Bytes& bytes) {
  if (!platform::replaceFile(dosName, bytes)) fatalError(base, format("I cannot write %s", dosName.c_str()));
}

const char* extentProblem(TextRecordExtent::Outcome outcome) {
  switch (outcome) {
    case TextRecordExtent::outsideFile: return "lies outside the text file";
    case TextRecordExtent::unknownMethod: return "is stored in an unknown method";
    case TextRecordExtent::cutShort: return "is cut short by the end of the text file";
    case TextRecordExtent::whole: break;
  }
  return "";
}

// A link of a kept message: 0 is none; another message of the area that is
// kept becomes its new number; anything else is cleared.
int16_t checkedLink(Survey& survey, int area, int message, const char* which, int16_t link,
                    const std::vector<int>& renumber) {
  if (link == 0) return 0;
  if (link < 0 || size_t(link) >= renumber.size()) {
    survey.areaFinding(FindingKind::linkOutside, area, message,
                       format("its %s link to message %d lies outside the area", which, link));
    return 0;
  }
  return int16_t(std::max(renumber[size_t(link)], 0));
}

AreaOutcome surveyArea(Survey& survey, int area, const JournalNames& journalNames) {
  Base& base = survey.base;
  AreaFileBytes& files = survey.areaFiles;
  readAreaFileBytes(base, area, files);
  const std::string indexName = indexFileName(base, area);
  const std::string textName = textFileName(base, area);
  TextBytes text(files.textFile);
  bool indexChanged = files.indexTailBytes != 0;
  if (files.indexTailBytes)
    survey.areaFinding(FindingKind::partialRecord, area, -1,
                       format("the index file ends in a partial record of %zu bytes", files.indexTailBytes));
  if (files.index.size() > size_t(kMaxMessagesPerArea))
    survey.areaFinding(FindingKind::tooManyRecords, area, -1,
                       format("the index holds %zu records, more than an area can number", files.index.size()));

  // Messages whose text record is not whole are dropped; the others keep their order.
  AreaOutcome outcome;
  outcome.oldCount = int(files.index.size());
  std::vector<size_t> keptOld;  // the old numbers of the messages kept
  std::vector<IndexedText> indexed;
  std::vector<KnownRecord> known;  // where the text record of each of them lies
  for (size_t m = 0; m < files.index.size(); ++m) {
    // The header texts tell an indexed text from an unindexed one: they are
    // read below, only when the walk finds unindexed texts.
    TextRecordExtent extent = textRecordAt(text, files.index[m].textOffset, false);
    if (extent.outcome != TextRecordExtent::whole) {
      survey.areaFinding(FindingKind::textRecordBroken, area, int(m),
                         format("its text record at %d %s", files.index[m].textOffset, extentProblem(extent.outcome)));
      if (survey.repair)
        survey.done.push_back(format("area %d: message %zu dropped, its text record is missing", area, m));
      indexChanged = true;
      continue;
    }
    if (extent.unreadable)
      survey.areaFinding(FindingKind::textUnreadable, area, int(m),
                         format("%s: it cannot be shown whole", extent.unreadable));
    keptOld.push_back(m);
    known.push_back({size_t(files.index[m].textOffset), extent.end});
    IndexedText message{size_t(files.index[m].textOffset), {}, {}};
    if (m < journalNames.size()) message.journalNames = journalNames[m];
    indexed.push_back(std::move(message));
  }

  TextWalk walk = walkTextFile(text, std::move(known));
  if (!walk.unindexed.empty())
    for (IndexedText& message : indexed) message.headerTexts = textRecordAt(text, int64_t(message.offset)).headerTexts;
  // Bytes that could not be read are no damage to report or mend.
  if (text.readFailed()) cannotRead(base, textName);
  const std::vector<UnindexedRecord>& unindexed = walk.unindexed;
  const Reindexing plan = planReindexing(indexed, unindexed, kMaxMessagesPerArea);

  outcome.count = plan.count;
  outcome.renumber.assign(files.index.size(), -1);
  for (size_t k = 0; k < keptOld.size(); ++k) outcome.renumber[keptOld[k]] = plan.keptNumber[k];
  std::vector<IndexRecord> rebuilt(size_t(plan.count));
  for (size_t k = 0; k < keptOld.size(); ++k) {
    const size_t m = keptOld[k];
    IndexRecord record = files.index[m];
    record.replyTo = checkedLink(survey, area, int(m), "reply", record.replyTo, outcome.renumber);
    record.nextReply = checkedLink(survey, area, int(m), "next-reply", record.nextReply, outcome.renumber);
    indexChanged |= !(record == files.index[m]) || plan.keptNumber[k] != int(m);
    rebuilt[size_t(plan.keptNumber[k])] = record;
  }
  for (const Reindexing::Message& again : plan.indexedAgain) {
    const UnindexedRecord& text = unindexed[again.unindexed];
    survey.areaFinding(
        FindingKind::unindexedText, area, -1,
        format("the text record at %zu has no index record (it becomes message %d)", text.offset, again.number));
    IndexRecord record;
    record.textOffset = int32_t(text.offset);
    record.status = kStatusStored;
    rebuilt[size_t(again.number)] = record;
    outcome.reindexed.push_back({again.number, text.toName});
    if (survey.repair)
      survey.done.push_back(format("area %d: the text record at %zu indexed as message %d", area, text.offset, again.number));
    indexChanged = true;
  }
  if (walk.damageAt)
    survey.areaFinding(
        FindingKind::damagedTextEnd, area, -1,
        format("the text file ends in %zu bytes that are no whole record", text.size() - *walk.damageAt));
  else if (!walk.closed)
    survey.areaFinding(FindingKind::unclosedTextFile, area, -1, "the text file lacks its two closing zero bytes");

  if (!survey.repair) return outcome;
  bool renumbered = false;
  for (size_t m = 0; m < outcome.renumber.size(); ++m) renumbered |= outcome.renumber[m] != int(m);
  if (renumbered) survey.renumbering.areas.push_back({area});
  // The text file first, and in place at once: cutting its tail only removes
  // bytes that neither the old nor the new index names, so both read it.
  if (!walk.closed) {
    const std::span<const uint8_t> whole = text.at(0, walk.wholeEnd);
    if (text.readFailed() || whole.size() < walk.wholeEnd) cannotRead(base, textName);
    Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(walk.wholeEnd));
    cut.insert(cut.end(), 2, 0);
    replaceFile(base, textName, cut);
    survey.done.push_back(format("area %d: the text file ends after its last whole record", area));
  }
  if (indexChanged) {
    Bytes index(rebuilt.size() * kIndexRecordSize);
    for (size_t m = 0; m < rebuilt.size(); ++m) rebuilt[m].store(index.data() + m * kIndexRecordSize);
    replaceFile(base, renumbered ? replacementName(indexName) : indexName, index);
    survey.done.push_back(format("area %d: index written anew with %d messages", area, outcome.count));
  }
  return outcome;
}

// A file of fixed-size records that must hold whole records only.
void surveyRecordFile(Survey& survey, const std::string& dosName, size_t recordSize) {
  std::optional<Bytes> bytes = readWholeFile(survey.base, dosName);
  if (!bytes || bytes->size() % recordSize == 0) return;
  survey.baseFinding(FindingKind::partialRecord, shortName(dosName),
                     format("ends in a partial record of %zu bytes", bytes->size() % recordSize));
  if (!survey.repair) return;
  bytes->resize(bytes->size() - bytes->size() % recordSize);
  replaceFile(survey.base, dosName, *bytes);
  survey.done.push_back(format("%s: partial record cut off", shortName(dosName).c_str()));
}

// A table of a fixed size. A shorter one is filled with zeros; a longer one is
// left as it is, its tail read by nobody.
void surveySizedFile(Survey& survey, const std::string& dosName, size_t size, Bytes* contents) {
  std::optional<Bytes> bytes = readWholeFile(survey.base, dosName);
  const std::string name = shortName(dosName);
  if (!bytes) {
    survey.baseFinding(FindingKind::fileMissing, name, "is missing");
    bytes.emplace();
  } else if (bytes->size() < size) {
    survey.baseFinding(FindingKind::fileShort, name, format("holds %zu bytes instead of %zu", bytes->size(), size));
  }
  const bool fix = bytes->size() < size;
  if (fix) bytes->resize(size, 0);
  if (contents) *contents = *bytes;
  if (!fix || !survey.repair) return;
  replaceFile(survey.base, dosName, *bytes);
  survey.done.push_back(format("%s: filled up to %zu bytes", name.c_str(), size));
}

// The journal's addressees of each message, for each area of the base.
std::vector<JournalNames> journalNamesOf(const std::optional<Bytes>& journal, size_t areaCount) {
  std::vector<JournalNames> names(areaCount);
  if (!journal) return names;
  for (size_t r = 0; r < journal->size() / kDestPtrRecordSize; ++r) {
    DestPtrRecord record;
    record.load(journal->data() + r * kDestPtrRecordSize);
    if (record.area < 0 || size_t(record.area) >= areaCount || record.message < 0) continue;
    JournalNames& area = names[size_t(record.area)];
    if (area.size() <= size_t(record.message)) area.resize(size_t(record.message) + 1);
    // As a text record's addressee is compared: at most 35 characters.
    area[size_t(record.message)].push_back(record.toName.str().substr(0, kMaxToName));
  }
  return names;
}

void surveyJournal(Survey& survey, std::optional<Bytes> bytes, const std::vector<std::optional<AreaOutcome>>& areas) {
  Base& base = survey.base;
  const std::string name = destPtrFileName(base);
  Bytes kept;
  bool changed = false;
  if (bytes) {
    if (size_t partial = bytes->size() % kDestPtrRecordSize) {
      survey.baseFinding(FindingKind::partialRecord, shortName(name),
                         format("ends in a partial record of %zu bytes", partial));
      changed = true;
    }
    for (size_t r = 0; r < bytes->size() / kDestPtrRecordSize; ++r) {
      DestPtrRecord record;
      record.load(bytes->data() + r * kDestPtrRecordSize);
      const bool inBase = record.area >= 0 && size_t(record.area) < areas.size() && areas[size_t(record.area)];
      if (!inBase || !areas[size_t(record.area)]->names(record.message)) {
        survey.baseFinding(
            FindingKind::journalNamesNothing, shortName(name),
            format("record %zu names message %d of area %d, which does not exist", r, record.message, record.area));
        changed = true;
        continue;
      }
      // A record of a dropped message goes with it; that message was reported with its area.
      const int message = areas[size_t(record.area)]->newNumber(record.message);
      if (message < 0) {
        changed = true;
        continue;
      }
      changed |= message != record.message;
      record.message = int16_t(message);
      kept.resize(kept.size() + kDestPtrRecordSize);
      record.store(kept.data() + kept.size() - kDestPtrRecordSize);
    }
  }
  for (size_t area = 0; area < areas.size(); ++area) {
    if (!areas[area]) continue;
    for (const auto& reindexed : areas[area]->reindexed) {
      DestPtrRecord record;
      record.toName.assign(reindexed.toName);
      record.area = int16_t(area);
      record.message = int16_t(reindexed.message);
      kept.resize(kept.size() + kDestPtrRecordSize);
      record.store(kept.data() + kept.size() - kDestPtrRecordSize);
      changed = true;
    }
  }
  if (!survey.repair || !changed) return;
  survey.renumbering.journal = !survey.renumbering.areas.empty();
  replaceFile(base, survey.renumbering.journal ? replacementName(name) : name, kept);
  survey.done.push_back(format("%s: written anew with %zu records", shortName(name).c_str(), kept.size() / kDestPtrRecordSize));
}

void surveyLastRead(Survey& survey, const std::vector<std::optional<AreaOutcome>>& areas) {
  Base& base = survey.base;
  const std::string name = lastReadFileName(base);
  const size_t areaCount = base.node.areaCount;
  Bytes bytes;
  surveySizedFile(survey, name, 2 * kUserCount * areaCount, &bytes);
  bool changed = false;
  for (int user = 0; user < kUserCount; ++user) {
    for (size_t area = 0; area < areas.size(); ++area) {
      if (!areas[area]) continue;
      uint8_t* entry = bytes.data() + 2 * (size_t(user) * areaCount + area);
      const int16_t pointer = platform::loadI16(entry);
      const AreaOutcome& outcome = *areas[area];
      int fixed;
      if (outcome.names(pointer) || pointer == 0) {
        fixed = outcome.names(pointer) ? outcome.pointerTo(pointer) : 0;
      } else {
        survey.baseFinding(FindingKind::pointerOutside, shortName(name),
                           format("user %d's pointer %d in area %zu lies outside its %d messages", user, pointer, area,
                                  outcome.oldCount));
        fixed = pointer < 0 ? 0 : std::max(outcome.count - 1, 0);
      }
      if (fixed == pointer) continue;
      platform::storeI16(entry, int16_t(fixed));
      changed = true;
    }
  }
  if (!survey.repair || !changed) return;
  survey.renumbering.lastRead = !survey.renumbering.areas.empty();
  replaceFile(base, survey.renumbering.lastRead ? replacementName(name) : name, bytes);
  survey.done.push_back(format("%s: pointers brought inside their areas", shortName(name).c_str()));
}

// Every file the repair reads, made sure of before it changes anything: a
// file under one of these names that cannot be opened (a directory, no right
// to read it, no file handle left) would otherwise be taken for a missing one
// and have its pointers and records reset.
void refuseUnreadableFiles(Base& base) {
  std::vector<std::string> names = {areaTableName(base),     lastReadFileName(base), destPtrFileName(base),
                                    baseFile(base, "Origins.Vyn"), friendFileName(base),   routeFileName(base)};
  for (int area = 0; area < base.node.areaCount; ++area) {
    names.push_back(indexFileName(base, area));
    names.push_back(textFileName(base, area));
  }
  for (const std::string& name : names)
    if (platform::nameTaken(name) && !platform::File::open(name, platform::FileMode::read))
      cannotRead(base, name);
}

void survey(Survey& survey) {
  Base& base = survey.base;
  // Until the stopped purge is finished its files are half old and half new:
  // judging them one by one would report, for every moved message, what the
  // next program to open the base puts right.
  if (platform::nameTaken(purgePlanName(base))) {
    survey.baseFinding(FindingKind::planWaiting, shortName(purgePlanName(base)),
                       "a purge or repair was stopped before all its files were in place; the next program to "
                       "open the base finishes it");
    return;
  }
  if (std::string_view(sizeClassName(base.node.areaCount)) == "???")
    survey.baseFinding(FindingKind::badAreaCount, "NodeInfo.Cfg",
                       format("the area count %u is no size of a base", unsigned(base.node.areaCount)));

  // The area table is read whole here: the check needs no window and must not
  // create the table when it is missing.
  const std::string tableName = areaTableName(base);
  std::optional<Bytes> table = readWholeFile(base, tableName);
  const size_t tableSize = size_t(base.node.areaCount) * kAreaRecordSize;
  Bytes tableBytes;
  if (table) surveySizedFile(survey, tableName, tableSize, &tableBytes);
  else survey.baseFinding(FindingKind::fileMissing, shortName(tableName), "is missing");

  std::optional<Bytes> journal = readWholeFile(base, destPtrFileName(base));
  const std::vector<JournalNames> journalNames = journalNamesOf(journal, base.node.areaCount);
  std::vector<std::optional<AreaOutcome>> areas(base.node.areaCount);
  for (size_t area = 0; area < areas.size() && (area + 1) * kAreaRecordSize <= tableBytes.size(); ++area) {
    AreaRecord record;
    record.load(tableBytes.data() + area * kAreaRecordSize);
    if (record.description.empty()) continue;
    if (record.akaIndex >= kAkaCount)
      survey.areaFinding(FindingKind::badAddress, int(area), -1,
                         format("its address %u is none of the station's ten", unsigned(record.akaIndex)));
    areas[area] = surveyArea(survey, int(area), journalNames[area]);
  }
  surveySizedFile(survey, baseFile(base, "Origins.Vyn"), kOriginTableSize, nullptr);
  surveyJournal(survey, std::move(journal), areas);
  surveyLastRead(survey, areas);
  if (survey.repair && !survey.renumbering.areas.empty()) {
    PurgeFailure failure = commitPurgePlan(base, survey.renumbering);
    if (!failure) failure = installPurge(base, survey.renumbering);
    if (failure) fatalError(base, *failure);
  }
  surveyRecordFile(survey, friendFileName(base), kFriendRecordSize);
  surveyRecordFile(survey, routeFileName(base), kRouteRuleSize);
}

}  // namespace

std::vector<CheckFinding> checkBase(Base& base) {
  Survey s{base, false, {}, {}, {}, {}};
  survey(s);
  return std::move(s.findings);
}

// The area is tested first: a finding about the whole base has -1 in both numbers, and only it
// carries a file name.
std::string describeFinding(const CheckFinding& finding) {
  if (finding.area < 0) return finding.file + ": " + finding.text;
  if (finding.message < 0) return format("area %d: %s", finding.area, finding.text.c_str());
  return format("area %d, message %d: %s", finding.area, finding.message, finding.text.c_str());
}

std::vector<std::string> repairBase(Base& base) {
  // The whole base is held from the first read to the last rename, so that
  // nothing another program writes meanwhile is lost under a file written
  // anew. A lock file that cannot be made is no reason to refuse: a write
  // would fail on its own.
  Result<BaseLock> lock = lockWholeBase(base);
  if (!lock && lock.status() == Status::busy) exitOnRefusal(base, lock.refusal());
  // A purge or repair stopped half-way is finished before anything is read.
  finishInterruptedPurge(base);
  refuseUnreadableFiles(base);
  Survey s{base, true, {}, {}, {}, {}};
  survey(s);
  noteAreaFilesChanged(base);
  return std::move(s.done);
}

}  // namespace msgbase
