/*
 * Walks the files of a base once, gathering findings and, in a repair, rewriting the damaged
 * files. checkBase and repairBase run the same walk and differ in one flag. The areas in use come
 * first: each is surveyed from its index and text files, and its outcome tells how its messages
 * are renumbered and which were indexed anew. The journal and last-read passes carry their message
 * numbers over with those outcomes, so they must run after the areas. Files are written through
 * replaceFile, which is reached only in a repair.
 */
#include "msgbase/base_check.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "msgbase/area_record.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_scan.h"
#include "msgbase/friends.h"
#include "msgbase/log.h"
#include "msgbase/message_writer.h"
#include "msgbase/origin_table.h"
#include "msgbase/pointers.h"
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

  void baseFinding(const std::string& file, std::string text) {
    findings.push_back({-1, -1, file, std::move(text)});
  }
  void areaFinding(int area, int message, std::string text) {
    findings.push_back({area, message, {}, std::move(text)});
  }
};

// How an area's messages are numbered after its repair: the new number of each
// old one (-1 for a dropped message) and the messages indexed anew.
struct AreaOutcome {
  int oldCount = 0;           // index records found
  int count = 0;              // messages after the repair
  std::vector<int> renumber;  // empty: every number stays
  struct Reindexed {
    int message;
    std::string toName;
  };
  std::vector<Reindexed> reindexed;

  // Takes a number from before the repair. newNumber and pointerTo index renumber unchecked, so a
  // caller asks this first.
  bool names(int message) const { return message >= 0 && message < oldCount; }
  // The new number of an old message, -1 when it was dropped.
  int newNumber(int message) const { return renumber.empty() ? message : renumber[size_t(message)]; }
  // Where a pointer at an old message goes: to it, or to the message that takes
  // the place of a dropped one, inside the area.
  int pointerTo(int message) const {
    int kept = newNumber(message);
    // The kept messages before a dropped one give the number of the next kept message: with
    // renumber {0, -1, 1}, pointer 1 stays 1 and now means old message 2.
    if (kept < 0) kept = int(std::count_if(renumber.begin(), renumber.begin() + message, [](int n) { return n >= 0; }));
    // When the last message was dropped, as in {0, 1, -1} with count 2, pointer 2 is pulled back
    // to 1. In an area left empty the result is 0.
    return std::min(kept, std::max(count - 1, 0));
  }
};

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
    survey.areaFinding(area, message, format("its %s link to message %d lies outside the area", which, link));
    return 0;
  }
  // A dropped target has -1 here, which becomes 0, no link. With renumber {-1, 0, 1} a link to
  // message 2 becomes 1.
  return int16_t(std::max(renumber[size_t(link)], 0));
}

// Numbers the messages to keep, carries their links over, then appends the text records that the
// index does not name. Nothing is written before all of this is known, and the outcome is the same
// in a check and in a repair.
AreaOutcome surveyArea(Survey& survey, int area) {
  Base& base = survey.base;
  AreaFileBytes files = readAreaFileBytes(base, area);
  const std::string indexName = indexFileName(base, area);
  const std::string textName = textFileName(base, area);
  bool indexChanged = files.indexTailBytes != 0;
  if (files.indexTailBytes)
    survey.areaFinding(area, -1, format("the index file ends in a partial record of %zu bytes", files.indexTailBytes));
  if (files.index.size() > size_t(kMaxMessagesPerArea))
    survey.areaFinding(area, -1, format("the index holds %zu records, more than an area can number", files.index.size()));

  // Messages whose text record is not whole are dropped; the others keep their order.
  AreaOutcome outcome;
  outcome.oldCount = int(files.index.size());
  // An entry stays -1 unless its message is kept: with only record 1 of three damaged, this ends
  // as {0, -1, 1}.
  std::vector<int> renumber(files.index.size(), -1);
  // The highest end among the kept records, so it holds in whatever order the index names them.
  // The search for unindexed records starts from it.
  size_t indexedEnd = 0;
  for (size_t m = 0; m < files.index.size(); ++m) {
    TextRecordExtent extent = textRecordAt(files.text, files.index[m].textOffset);
    if (extent.outcome != TextRecordExtent::whole) {
      survey.areaFinding(area, int(m), format("its text record at %d %s", files.index[m].textOffset,
                                              extentProblem(extent.outcome)));
      if (survey.repair)
        survey.done.push_back(format("area %d: message %zu dropped, its text record is missing", area, m));
      indexChanged = true;
      continue;
    }
    renumber[m] = outcome.count++;
    indexedEnd = std::max(indexedEnd, extent.end);
  }
  std::vector<IndexRecord> kept;
  // A second pass, because a link can point forward and its target's new number is known only once
  // the first pass is done.
  for (size_t m = 0; m < files.index.size(); ++m) {
    if (renumber[m] < 0) continue;
    IndexRecord record = files.index[m];
    record.replyTo = checkedLink(survey, area, int(m), "reply", record.replyTo, renumber);
    record.nextReply = checkedLink(survey, area, int(m), "next-reply", record.nextReply, renumber);
    indexChanged |= !(record == files.index[m]);
    kept.push_back(record);
  }
  // Compared before unindexed records raise count: one message dropped and one record added would
  // otherwise cancel out and hide the renumbering.
  if (outcome.count != int(files.index.size())) outcome.renumber = renumber;

  TextTail tail = textTailOf(files.text, indexedEnd);
  for (size_t offset : tail.orphanRecords) {
    survey.areaFinding(area, -1, format("the text record at %zu has no index record", offset));
    IndexRecord record;
    record.textOffset = int32_t(offset);
    record.status = kStatusStored;
    kept.push_back(record);
    // count is still this record's own number here, as it is raised below. The addressee is kept
    // for surveyJournal, which adds the journal record.
    outcome.reindexed.push_back({outcome.count, textRecordAt(files.text, int64_t(offset)).toName});
    if (survey.repair) survey.done.push_back(format("area %d: the text record at %zu indexed as message %d", area, offset, outcome.count));
    ++outcome.count;
    indexChanged = true;
  }
  // One broken tail gives one finding, the damage or else the missing zeros. A file of 445 bytes
  // damaged from 302 on reports 143 bytes.
  if (tail.damageAt)
    survey.areaFinding(area, -1, format("the text file ends in %zu bytes that are no whole record",
                                        files.text.size() - *tail.damageAt));
  else if (!tail.closed)
    survey.areaFinding(area, -1, "the text file lacks its two closing zero bytes");

  if (!survey.repair) return outcome;
  // The text file first: cutting its tail only removes bytes that no index record names.
  if (!tail.closed) {
    Bytes text(files.text.begin(), files.text.begin() + std::ptrdiff_t(tail.wholeEnd));
    text.insert(text.end(), 2, 0);
    replaceFile(base, textName, text);
    survey.done.push_back(format("area %d: the text file ends after its last whole record", area));
  }
  if (indexChanged) {
    // kept.size() equals count here, since each message kept or added raised both. An area that
    // lost all its messages gets an empty index.
    Bytes index(kept.size() * kIndexRecordSize);
    for (size_t m = 0; m < kept.size(); ++m) kept[m].store(index.data() + m * kIndexRecordSize);
    replaceFile(base, indexName, index);
    survey.done.push_back(format("area %d: index written anew with %d messages", area, outcome.count));
  }
  return outcome;
}

// A file of fixed-size records that must hold whole records only.
void surveyRecordFile(Survey& survey, const std::string& dosName, size_t recordSize) {
  std::optional<Bytes> bytes = readWholeFile(survey.base, dosName);
  if (!bytes || bytes->size() % recordSize == 0) return;
  survey.baseFinding(shortName(dosName), format("ends in a partial record of %zu bytes", bytes->size() % recordSize));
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
    survey.baseFinding(name, "is missing");
    // A missing file goes on as an empty one, so the fill below turns it into a full table of
    // zeros.
    bytes.emplace();
  } else if (bytes->size() < size) {
    survey.baseFinding(name, format("holds %zu bytes instead of %zu", bytes->size(), size));
  }
  const bool fix = bytes->size() < size;
  if (fix) bytes->resize(size, 0);
  // Handed over before the repair flag is looked at, so even in a check the caller gets at least
  // size bytes to index into.
  if (contents) *contents = *bytes;
  if (!fix || !survey.repair) return;
  replaceFile(survey.base, dosName, *bytes);
  survey.done.push_back(format("%s: filled up to %zu bytes", name.c_str(), size));
}

// Brings the journal to the numbers after the repair. Surviving records keep their order, followed
// by one record for each message indexed anew. A missing journal is no finding, but a repair
// creates it when there are such messages.
void surveyJournal(Survey& survey, const std::vector<std::optional<AreaOutcome>>& areas) {
  Base& base = survey.base;
  const std::string name = destPtrFileName(base);
  std::optional<Bytes> bytes = readWholeFile(base, name);
  Bytes kept;
  bool changed = false;
  if (bytes) {
    if (size_t partial = bytes->size() % kDestPtrRecordSize) {
      survey.baseFinding(shortName(name), format("ends in a partial record of %zu bytes", partial));
      changed = true;
    }
    for (size_t r = 0; r < bytes->size() / kDestPtrRecordSize; ++r) {
      DestPtrRecord record;
      record.load(bytes->data() + r * kDestPtrRecordSize);
      // The last condition fails for an area that was not surveyed, such as one without a
      // description.
      const bool inBase = record.area >= 0 && size_t(record.area) < areas.size() && areas[size_t(record.area)];
      // Tested against the count before the repair, because the journal still holds the old
      // numbers.
      if (!inBase || !areas[size_t(record.area)]->names(record.message)) {
        survey.baseFinding(shortName(name), format("record %zu names message %d of area %d, which does not exist", r,
                                                   record.message, record.area));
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
  replaceFile(base, name, kept);
  survey.done.push_back(format("%s: written anew with %zu records", shortName(name).c_str(), kept.size() / kDestPtrRecordSize));
}

void surveyLastRead(Survey& survey, const std::vector<std::optional<AreaOutcome>>& areas) {
  Base& base = survey.base;
  const std::string name = lastReadFileName(base);
  const size_t areaCount = base.node.areaCount;
  Bytes bytes;
  // Filling a short table keeps the entry arithmetic below inside bytes. A repair has then already
  // written the filled table, and writes it again if a pointer changes.
  surveySizedFile(survey, name, 2 * kUserCount * areaCount, &bytes);
  bool changed = false;
  for (int user = 0; user < kUserCount; ++user) {
    for (size_t area = 0; area < areas.size(); ++area) {
      if (!areas[area]) continue;
      // Each user has a row of areaCount two-byte entries: with 64 areas, user 2's entry for area
      // 1 is at 2 * (2 * 64 + 1) = 258.
      uint8_t* entry = bytes.data() + 2 * (size_t(user) * areaCount + area);
      const int16_t pointer = platform::loadI16(entry);
      const AreaOutcome& outcome = *areas[area];
      int fixed;
      // 0 is accepted even in an area without messages, where names(0) is false, because a new or
      // filled table holds zeros.
      if (outcome.names(pointer) || pointer == 0) {
        fixed = pointer == 0 ? 0 : outcome.pointerTo(pointer);
      } else {
        survey.baseFinding(shortName(name), format("user %d's pointer %d in area %zu lies outside its %d messages", user,
                                                   pointer, area, outcome.oldCount));
        // A pointer past the end goes to the last message after the repair: 30 becomes 2 in an
        // area of three.
        fixed = pointer < 0 ? 0 : std::max(outcome.count - 1, 0);
      }
      if (fixed == pointer) continue;
      platform::storeI16(entry, int16_t(fixed));
      changed = true;
    }
  }
  if (!survey.repair || !changed) return;
  replaceFile(base, name, bytes);
  survey.done.push_back(format("%s: pointers brought inside their areas", shortName(name).c_str()));
}

void survey(Survey& survey) {
  Base& base = survey.base;
  if (std::string_view(sizeClassName(base.node.areaCount)) == "???")
    survey.baseFinding("NodeInfo.Cfg", format("the area count %u is no size of a base", unsigned(base.node.areaCount)));

  // The area table is read whole here: the check needs no window and must not
  // create the table when it is missing.
  const std::string tableName = areaTableName(base);
  std::optional<Bytes> table = readWholeFile(base, tableName);
  const size_t tableSize = size_t(base.node.areaCount) * kAreaRecordSize;
  Bytes tableBytes;
  // Only an existing table is passed on, since surveySizedFile would fill a missing one with
  // zeros.
  if (table) surveySizedFile(survey, tableName, tableSize, &tableBytes);
  else survey.baseFinding(shortName(tableName), "is missing");

  std::vector<std::optional<AreaOutcome>> areas(base.node.areaCount);
  for (size_t area = 0; area < areas.size() && (area + 1) * kAreaRecordSize <= tableBytes.size(); ++area) {
    AreaRecord record;
    record.load(tableBytes.data() + area * kAreaRecordSize);
    // An empty description marks an area not in use. Its entry in areas stays empty, which the
    // later passes take as no such area.
    if (record.description.empty()) continue;
    if (record.akaIndex >= kAkaCount)
      survey.areaFinding(int(area), -1, format("its address %u is none of the station's ten", unsigned(record.akaIndex)));
    areas[area] = surveyArea(survey, int(area));
  }
  surveySizedFile(survey, baseFile(base, "Origins.Vyn"), kOriginTableSize, nullptr);
  surveyJournal(survey, areas);
  surveyLastRead(survey, areas);
  surveyRecordFile(survey, friendFileName(base), kFriendRecordSize);
  surveyRecordFile(survey, routeFileName(base), kRouteRuleSize);
}

}  // namespace

std::vector<CheckFinding> checkBase(Base& base) {
  Survey s{base, false, {}, {}};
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

// The findings are gathered here too, but the caller gets only the changes. noteAreaFilesChanged
// is called even when nothing was mended.
std::vector<std::string> repairBase(Base& base) {
  Survey s{base, true, {}, {}};
  survey(s);
  noteAreaFilesChanged(base);
  return std::move(s.done);
}

}  // namespace msgbase
