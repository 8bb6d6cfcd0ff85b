#include "msgbase/purge.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <unordered_map>

#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/log.h"
#include "msgbase/message_date.h"
#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "msgbase/purge_commit.h"
#include "msgbase/purge_rules.h"
#include "msgbase/record_extent.h"
#include "platform/dos_file.h"
#include "platform/format.h"
#include "platform/le_bytes.h"
#include "platform/program_exit.h"

namespace msgbase {

using platform::File;
using platform::FileMode;
using platform::FileStamp;
using platform::format;

int PurgeSummary::removed() const {
  int total = 0;
  for (const AreaPurge& a : areas) total += a.removed();
  return total;
}

int64_t PurgeSummary::bytesFreed() const {
  int64_t total = 0;
  for (const AreaPurge& a : areas)
    if (!a.damaged) total += a.bytesBefore - a.bytesAfter;
  return total;
}

// Each flag adds 0 or 1, so the sum is a count of areas.
int PurgeSummary::damagedAreas() const {
  int total = 0;
  for (const AreaPurge& a : areas) total += a.damaged;
  return total;
}

// Damaged areas are taken out of the area count and get their own figure: five listed areas with
// one damaged print as 4 and 1. The message count covers unlisted areas too, so the kept figure
// includes messages in areas where nothing changes.
std::string purgeSummaryText(const PurgeSummary& s) {
  return format("areas %d, messages %d, removed %d, kept %d, bytes freed %lld, left as they are %d",
                int(s.areas.size()) - s.damagedAreas(), s.messagesBefore, s.removed(),
                s.messagesBefore - s.removed(), (long long)s.bytesFreed(), s.damagedAreas());
}

std::string areaPurgeText(const AreaPurge& a) {
  if (a.damaged)
    return format("area %d %s: messages %d, left as it is: a message it keeps cannot be read through", a.area,
                  a.tag.c_str(), a.messages);
  return format("area %d %s: messages %d, removed %d (deleted %d, received %d, old %d, over the limit %d), "
                "bytes freed %lld",
                a.area, a.tag.c_str(), a.messages, a.removed(), a.deleted, a.received, a.old, a.overCount,
                (long long)(a.bytesBefore - a.bytesAfter));
}

namespace {

std::optional<FileStamp> stampOf(const std::string& dosName) { return platform::fileStamp(dosName); }

PurgeFailure cannotRead(const std::string& dosName) {
  return format("cannot read %s: %s", dosName.c_str(), platform::readProblem(dosName).c_str());
}

// A file read whole into `bytes`, left empty when nothing is under its name. A
// name that is taken but cannot be read is a failure: taking it for an empty
// file would leave the messages, pointers or journal records it holds behind.
PurgeFailure readWholeFile(const std::string& dosName, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!platform::nameTaken(dosName)) return std::nullopt;
  File file = File::open(dosName, FileMode::read);
  const int64_t size = file ? file.size() : -1;
  if (size < 0) return cannotRead(dosName);
  bytes.resize(size_t(size));
  if (!file.readExact(bytes.data(), bytes.size())) return cannotRead(dosName);
  return std::nullopt;
}

// Writes a replacement file whole and puts it on the disk.
PurgeFailure writeReplacement(const std::string& name, const std::vector<uint8_t>& bytes) {
  File file = File::open(name, FileMode::create);
  // The chain stops at the first step that fails. The sync is needed because the plan committed
  // later must not name a file whose bytes are not yet on the disk.
  if (!file || !file.write(bytes.data(), bytes.size()) || !file.sync() || !file.close())
    return format("cannot write %s", name.c_str());
  return std::nullopt;
}

// Copies `length` bytes from `offset` of `from` to the end of `to`.
bool copyRange(File& from, int64_t offset, int64_t length, File& to) {
  if (!from || !from.seek(offset)) return false;
  std::array<uint8_t, 65536> block;
  while (length > 0) {
    const size_t want = size_t(std::min<int64_t>(length, int64_t(block.size())));
    if (!from.readExact(block.data(), want) || !to.write(block.data(), want)) return false;
    length -= int64_t(want);
  }
  return true;
}

// Copies the first `length` bytes of `source` into `target` at `at`, and puts
// them on the disk. A place beyond the end leaves a hole of zeros before them.
PurgeFailure copyInto(const std::string& source, int64_t length, const std::string& target, int64_t at) {
  File from = File::open(source, FileMode::read);
  if (!from) return cannotRead(source);
  File to = File::open(target, FileMode::update);
  if (!to || !to.seek(at) || !copyRange(from, 0, length, to) || !to.sync() || !to.close())
    return from.readFailed() ? cannotRead(source) : format("cannot write %s", target.c_str());
  return std::nullopt;
}

// Netmail counts whatever its links hold; echomail counts as soon as one byte of friendLinks is
// nonzero.
bool sendsMail(const AreaRecord& record) {
  if (record.isNetmail()) return true;
  if (!record.isEchomail()) return false;
  for (uint8_t byte : record.friendLinks)
    if (byte) return true;
  return false;
}

// The new text position of each kept message, in message order (-1 for a
// removed one).
using NewOffsets = std::vector<int32_t>;

// Kept records in message order, each once: a record shared by two messages
// is copied once. Returns the length of the new text without its closing
// zeros. Records whose positions rise with the message numbers (as the writer
// stores them) cannot be shared; a table by position is made only once a
// position does not rise.
int64_t placeKeptRecords(const std::vector<IndexRecord>& index, const std::vector<int64_t>& lengths,
                         const std::vector<Removal>& fates, NewOffsets& newOffsets) {
  newOffsets.assign(fates.size(), -1);
  std::unordered_map<int32_t, int32_t> byPosition;
  bool rising = true;
  int64_t cursor = 0, last = -1;
  for (size_t n = 0; n < fates.size(); ++n) {
    if (fates[n] != Removal::kept) continue;
    const int32_t offset = index[n].textOffset;
    if (rising && offset > last) {
      newOffsets[n] = int32_t(cursor);
      cursor += lengths[n];
      last = offset;
      continue;
    }
    if (rising) {
      rising = false;
      for (size_t k = 0; k < n; ++k)
        if (newOffsets[k] >= 0) byPosition.emplace(index[k].textOffset, newOffsets[k]);
    }
    const auto [place, fresh] = byPosition.emplace(offset, int32_t(cursor));
    if (fresh) cursor += lengths[n];
    newOffsets[n] = place->second;
  }
  return cursor;
}

// What is known of one area once it has been read.
struct AreaReading {
  std::vector<IndexRecord> index;
  std::vector<int64_t> lengths;  // the length of each message's record, 0 for an unreadable one
  std::vector<PurgeCandidate> candidates;
  std::vector<bool> readable;
  int64_t textSize = 0;
};

// The dates are read only for an area with a limit of days.
PurgeFailure readArea(Base& base, int area, bool needDays, AreaReading& r) {
  std::vector<uint8_t> indexBytes;
  if (PurgeFailure failure = readWholeFile(indexFileName(base, area), indexBytes)) return failure;
  const size_t count = indexBytes.size() / kIndexRecordSize;
  r.index.resize(count);
  for (size_t n = 0; n < count; ++n) r.index[n].load(indexBytes.data() + n * kIndexRecordSize);
  if (count == 0) return std::nullopt;
  // A missing text file leaves every message unreadable; one that is there
  // must open, or the area's kept messages would be taken for damaged ones.
  const std::string textName = textFileName(base, area);
  File text = File::open(textName, FileMode::read);
  if (!text && platform::nameTaken(textName)) return cannotRead(textName);
  r.textSize = text ? text.size() : 0;
  r.candidates.resize(count);
  r.readable.assign(count, false);
  r.lengths.assign(count, 0);
  std::optional<RecordMeasurer> measurer;
  if (text) measurer.emplace(text);
  for (size_t n = 0; n < count; ++n) {
    PurgeCandidate& c = r.candidates[n];
    c.index = r.index[n];
    std::optional<MeasuredRecord> m = measurer ? measurer->at(r.index[n].textOffset, needDays) : std::nullopt;
    if (text.readFailed()) return cannotRead(textName);
    if (!m) continue;
    r.readable[n] = true;
    c.attributes = m->header.attributes;
    if (needDays) c.day = messageDay(m->date);
    r.lengths[n] = m->length;
  }
  return std::nullopt;
}

// An area whose files are being replaced.
struct ReplacedArea {
  int area;
  std::unique_ptr<Renumbering> renumbering;
  std::optional<FileStamp> indexStamp, textStamp;
  PlannedArea planned{area};
  // For a moved area: the old text file's length and its bytes from
  // planned.copyAt on, which the copy of the new text overwrites.
  int64_t oldTextSize = 0;
  std::vector<uint8_t> overwritten;
};

class Purger {
 public:
  Purger(Base& base, const PurgeSettings& settings) : base_(base), settings_(settings) {}

  PurgeSummary run() {
    // The whole base is held from the first read to the last rename, so no
    // other writer can change what the purge read or write into files it is
    // about to replace. A dry run changes nothing and takes nothing.
    BaseLock held;
    if (!settings_.dryRun) {
      Result<BaseLock> lock = lockWholeBase(base_);
      if (!lock) {
        fail(lock.refusal().text);
        return summary_;
      }
      held = std::move(lock).value();
    }
    // Taken once, so a purge that runs past midnight judges all areas by the same day.
    const long today = dayOf(base_.now());
    for (int area = 0; area < base_.node.areaCount && !summary_.failure; ++area)
      if (areaExists(base_, area)) purgeArea(area, today);
    if (!summary_.failure && !settings_.dryRun && !replaced_.empty()) finish();
    // Once the commit has succeeded written_ is empty, and nothing would be removed here.
    if (summary_.failure) removeReplacements();
    return summary_;
  }

 private:
  void fail(std::string text) { summary_.failure = std::move(text); }

  void purgeArea(int area, long today) {
    const AreaRecord record = areaRecord(base_, area);
    ReplacedArea replaced{area, nullptr, stampOf(indexFileName(base_, area)), stampOf(textFileName(base_, area)), {area}, 0, {}};
    const PurgeLimits limits{record.maxMessages, record.maxDays, record.killReceived != 0, sendsMail(record)};
    AreaReading r;
    if (PurgeFailure failure = readArea(base_, area, limits.maxDays > 0, r)) return fail(*failure);
    summary_.messagesBefore += int(r.index.size());
    if (r.index.empty()) return;

    AreaPurge report;
    report.area = area;
    report.tag = record.tag.str();
    report.messages = int(r.index.size());
    report.bytesBefore = r.textSize;
    std::vector<Removal> fates = choosePurge(r.candidates, limits, today);
    for (size_t n = 0; n < fates.size(); ++n) {
      switch (fates[n]) {
        case Removal::kept:
          if (!r.readable[n]) report.damaged = true;
          break;
        case Removal::deleted: ++report.deleted; break;
        case Removal::received: ++report.received; break;
        case Removal::old: ++report.old; break;
        case Removal::overCount: ++report.overCount; break;
      }
    }
    if (report.damaged) {
      report.deleted = report.received = report.old = report.overCount = 0;
      report.bytesAfter = report.bytesBefore;
      summary_.areas.push_back(report);
      return;
    }

    // The new text positions: kept records in message order, each once.
    NewOffsets newOffsets;
    const int64_t cursor = placeKeptRecords(r.index, r.lengths, fates, newOffsets);
    report.bytesAfter = cursor + 2;
    if (report.removed() == 0 && report.bytesAfter >= report.bytesBefore) return;
    summary_.areas.push_back(report);
    if (settings_.dryRun) return;

    replaced.renumbering = std::make_unique<Renumbering>(fates);
    if (PurgeFailure failure = writeAreaFiles(r, fates, newOffsets, replaced)) return fail(*failure);
    replaced_.push_back(std::move(replaced));
  }

  PurgeFailure writeAreaFiles(const AreaReading& r, const std::vector<Removal>& fates, const NewOffsets& newOffsets,
                              ReplacedArea& replaced) {
    const int area = replaced.area;
    const std::string oldText = textFileName(base_, area);
    const std::string textName = replacementName(oldText);
    const std::string indexName = replacementName(indexFileName(base_, area));
    written_.push_back(textName);
    // Kept records were read from the text file, so it is there when one is.
    File from = File::open(oldText, FileMode::read);
    if (!from && platform::nameTaken(oldText)) return cannotRead(oldText);
    File to = File::open(textName, FileMode::create);
    if (!to) return format("cannot write %s", textName.c_str());
    int64_t written = 0;
    int64_t oldEnd = 0;  // of the last record the old index names
    for (size_t n = 0; n < fates.size(); ++n) {
      if (r.readable[n]) oldEnd = std::max(oldEnd, int64_t(r.index[n].textOffset) + r.lengths[n]);
      if (fates[n] != Removal::kept) continue;
      const int32_t offset = r.index[n].textOffset;
      if (newOffsets[n] != written) continue;  // a shared record, already copied
      const int64_t length = r.lengths[n];
      if (!copyRange(from, offset, length, to))
        return !from || from.readFailed() ? cannotRead(oldText) : format("cannot write %s", textName.c_str());
      written += length;
    }
    const uint8_t closing[2] = {0, 0};
    if (!to.write(closing, 2) || !to.sync() || !to.close()) return format("cannot write %s", textName.c_str());
    const int64_t newSize = written + 2;

    // Where the copy of the new text goes in the old file: on its closing
    // zeros, behind every record its index names, and no earlier than the
    // new text's end, so that the text replacement can hold both.
    const int64_t copyAt = std::max({r.textSize - 2, oldEnd, newSize});
    // Without an old text file no index names a whole record: nothing to keep readable.
    const bool moved = from && copyAt + newSize <= int64_t(INT32_MAX);
    if (moved) {
      replaced.planned = {area, copyAt, newSize};
      replaced.oldTextSize = r.textSize;
      replaced.overwritten.resize(size_t(std::max<int64_t>(r.textSize - copyAt, 0)));
      std::vector<uint8_t>& under = replaced.overwritten;
      if (!under.empty() && (!from.seek(copyAt) || !from.readExact(under.data(), under.size()))) return cannotRead(oldText);
      if (PurgeFailure failure = copyInto(textName, newSize, textName, copyAt)) return failure;
    }

    auto indexBytes = [&](int64_t shift) {
      std::vector<uint8_t> index;
      index.reserve(size_t(replaced.renumbering->newCount()) * kIndexRecordSize);
      for (size_t n = 0; n < fates.size(); ++n) {
        if (fates[n] != Removal::kept) continue;
        IndexRecord record = r.index[n];
        record.textOffset = int32_t(newOffsets[n] + shift);
        record.replyTo = replaced.renumbering->link(record.replyTo);
        record.nextReply = replaced.renumbering->link(record.nextReply);
        index.resize(index.size() + kIndexRecordSize);
        record.store(index.data() + index.size() - kIndexRecordSize);
      }
      return index;
    };
    written_.push_back(indexName);
    if (PurgeFailure failure = writeReplacement(indexName, indexBytes(0))) return failure;
    if (moved) {
      const std::string middleName = middleIndexName(indexFileName(base_, area));
      written_.push_back(middleName);
      if (PurgeFailure failure = writeReplacement(middleName, indexBytes(copyAt))) return failure;
    }
    return std::nullopt;
  }

  // The new text of each moved area copied behind the records of its text
  // file, the last step before the plan: the old indexes still read every
  // old message, and the middle indexes can be put in place.
  PurgeFailure copyNewTexts() {
    for (ReplacedArea& a : replaced_) {
      if (!a.planned.moved()) continue;
      copied_.push_back(&a);
      const std::string text = textFileName(base_, a.area);
      if (PurgeFailure failure = copyInto(replacementName(text), a.planned.newSize, text, a.planned.copyAt))
        return failure;
    }
    return std::nullopt;
  }

  // A purge given up: the copies cut off again and the bytes under them written back.
  void removeCopies() {
    for (ReplacedArea* a : copied_) {
      File text = File::open(textFileName(base_, a->area), FileMode::update);
      if (!text || !text.truncate(a->oldTextSize) || !text.seek(a->planned.copyAt)) continue;
      text.write(a->overwritten.data(), a->overwritten.size());
      text.sync();
    }
    copied_.clear();
  }

  // Null means that the area is not being replaced and its message numbers stay valid.
  const Renumbering* renumberingOf(int area) const {
    for (const ReplacedArea& a : replaced_)
      if (a.area == area) return a.renumbering.get();
    return nullptr;
  }

  // "LastRead.NEW": the entries of every user in the replaced areas renumbered.
  PurgeFailure writeLastRead(bool& written) {
    const std::string name = lastReadFileName(base_);
    std::vector<uint8_t> bytes;
    if (PurgeFailure failure = readWholeFile(name, bytes)) return failure;
    if (bytes.empty()) return std::nullopt;
    for (int user = 0; user < 8; ++user)
      for (const ReplacedArea& a : replaced_) {
        const size_t position = 2 * (size_t(user) * base_.node.areaCount + size_t(a.area));
        if (position + 2 > bytes.size()) continue;
        platform::storeI16(bytes.data() + position,
                           a.renumbering->lastRead(platform::loadI16(bytes.data() + position)));
      }
    written_.push_back(replacementName(name));
    if (PurgeFailure failure = writeReplacement(replacementName(name), bytes)) return failure;
    written = true;
    return std::nullopt;
  }

  // "DestPtr.NEW": records of removed messages left out, the others renumbered.
  PurgeFailure writeJournal(bool& written) {
    const std::string name = destPtrFileName(base_);
    if (!platform::nameTaken(name)) return std::nullopt;
    std::vector<uint8_t> old, bytes;
    if (PurgeFailure failure = readWholeFile(name, old)) return failure;
    for (size_t at = 0; at + kDestPtrRecordSize <= old.size(); at += kDestPtrRecordSize) {
      DestPtrRecord record;
      record.load(old.data() + at);
      if (const Renumbering* renumbering = renumberingOf(record.area)) {
        std::optional<int> n = renumbering->of(record.message);
        if (!n) continue;
        record.message = int16_t(*n);
      }
      bytes.resize(bytes.size() + kDestPtrRecordSize);
      record.store(bytes.data() + bytes.size() - kDestPtrRecordSize);
    }
    written_.push_back(replacementName(name));
    if (PurgeFailure failure = writeReplacement(replacementName(name), bytes)) return failure;
    written = true;
    return std::nullopt;
  }

  // Optionals are compared, so a file that gained or lost its stamp counts as changed, and one
  // without a stamp both times as unchanged.
  bool baseUnchanged() const {
    for (const ReplacedArea& a : replaced_)
      if (stampOf(indexFileName(base_, a.area)) != a.indexStamp || stampOf(textFileName(base_, a.area)) != a.textStamp)
        return false;
    return stampOf(lastReadFileName(base_)) == lastReadStamp_ && stampOf(destPtrFileName(base_)) == journalStamp_;
  }

  void finish() {
    PurgePlan plan;
    for (const ReplacedArea& a : replaced_) plan.areas.push_back(a.planned);
    lastReadStamp_ = stampOf(lastReadFileName(base_));
    journalStamp_ = stampOf(destPtrFileName(base_));
    if (PurgeFailure failure = writeLastRead(plan.lastRead)) return fail(*failure);
    if (PurgeFailure failure = writeJournal(plan.journal)) return fail(*failure);
    if (!baseUnchanged())
      return fail("the base was changed by another program during the purge; nothing was changed, run it again");
    if (PurgeFailure failure = copyNewTexts()) return fail(*failure);
    if (PurgeFailure failure = commitPurgePlan(base_, plan)) return fail(*failure);
    written_.clear();  // from here on they belong to the plan
    copied_.clear();
    if (PurgeFailure failure = installPurge(base_, plan))
      throw platform::ProgramExit(1, format("The purge cannot be finished: %s\a\n", failure->c_str()));
  }

  void removeReplacements() {
    removeCopies();
    for (const std::string& name : written_) platform::removeFile(name);
    written_.clear();
  }

  Base& base_;
  const PurgeSettings& settings_;
  PurgeSummary summary_;
  std::vector<ReplacedArea> replaced_;
  std::vector<std::string> written_;  // replacement files not yet committed
  std::vector<ReplacedArea*> copied_;  // areas whose text file holds a copy not yet committed
  std::optional<FileStamp> lastReadStamp_, journalStamp_;
};

}  // namespace

PurgeSummary purgeBase(Base& base, const PurgeSettings& settings) { return Purger(base, settings).run(); }

}  // namespace msgbase
