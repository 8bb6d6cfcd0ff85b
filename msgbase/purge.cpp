#include "msgbase/purge.h"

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

int PurgeSummary::damagedAreas() const {
  int total = 0;
  for (const AreaPurge& a : areas) total += a.damaged;
  return total;
}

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

std::vector<uint8_t> wholeFile(const std::string& dosName) {
  std::vector<uint8_t> bytes;
  File file = File::open(dosName, FileMode::read);
  if (!file) return bytes;
  const int64_t size = file.size();
  if (size > 0) bytes.resize(size_t(size));
  bytes.resize(file.read(bytes.data(), bytes.size()));
  return bytes;
}

// Writes a replacement file whole and puts it on the disk.
PurgeFailure writeReplacement(const std::string& name, const std::vector<uint8_t>& bytes) {
  File file = File::open(name, FileMode::create);
  if (!file || !file.write(bytes.data(), bytes.size()) || !file.sync() || !file.close())
    return format("cannot write %s", name.c_str());
  return std::nullopt;
}

// Copies `length` bytes from `offset` of `from` to the end of `to`.
bool copyRange(File& from, int64_t offset, int64_t length, File& to) {
  if (!from.seek(offset)) return false;
  std::array<uint8_t, 65536> block;
  while (length > 0) {
    const size_t want = size_t(std::min<int64_t>(length, int64_t(block.size())));
    if (!from.readExact(block.data(), want) || !to.write(block.data(), want)) return false;
    length -= int64_t(want);
  }
  return true;
}

bool sendsMail(const AreaRecord& record) {
  if (record.isNetmail()) return true;
  if (!record.isEchomail()) return false;
  for (uint8_t byte : record.friendLinks)
    if (byte) return true;
  return false;
}

// The new text positions of kept records by their old ones.
using NewOffsets = std::unordered_map<int32_t, int32_t>;

// What is known of one area once it has been read.
struct AreaReading {
  std::vector<IndexRecord> index;
  std::vector<int64_t> lengths;  // the length of each message's record, 0 for an unreadable one
  std::vector<PurgeCandidate> candidates;
  std::vector<bool> readable;
  int64_t textSize = 0;
};

AreaReading readArea(Base& base, int area) {
  AreaReading r;
  std::vector<uint8_t> indexBytes = wholeFile(indexFileName(base, area));
  const size_t count = indexBytes.size() / kIndexRecordSize;
  r.index.resize(count);
  for (size_t n = 0; n < count; ++n) r.index[n].load(indexBytes.data() + n * kIndexRecordSize);
  File text = File::open(textFileName(base, area), FileMode::read);
  r.textSize = text ? text.size() : 0;
  r.candidates.resize(count);
  r.readable.assign(count, false);
  r.lengths.assign(count, 0);
  std::optional<RecordMeasurer> measurer;
  if (text) measurer.emplace(text);
  for (size_t n = 0; n < count; ++n) {
    PurgeCandidate& c = r.candidates[n];
    c.index = r.index[n];
    std::optional<MeasuredRecord> m = measurer ? measurer->at(r.index[n].textOffset) : std::nullopt;
    if (!m) continue;
    r.readable[n] = true;
    c.attributes = m->header.attributes;
    c.day = messageDay(m->date);
    r.lengths[n] = m->length;
  }
  return r;
}

// An area whose files are being replaced.
struct ReplacedArea {
  int area;
  std::unique_ptr<Renumbering> renumbering;
  std::optional<FileStamp> indexStamp, textStamp;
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
    const long today = dayOf(base_.now());
    for (int area = 0; area < base_.node.areaCount && !summary_.failure; ++area)
      if (areaExists(base_, area)) purgeArea(area, today);
    if (!summary_.failure && !settings_.dryRun && !replaced_.empty()) finish();
    if (summary_.failure) removeReplacements();
    return summary_;
  }

 private:
  void fail(std::string text) { summary_.failure = std::move(text); }

  void purgeArea(int area, long today) {
    const AreaRecord record = areaRecord(base_, area);
    ReplacedArea replaced{area, nullptr, stampOf(indexFileName(base_, area)), stampOf(textFileName(base_, area))};
    AreaReading r = readArea(base_, area);
    summary_.messagesBefore += int(r.index.size());
    if (r.index.empty()) return;

    AreaPurge report;
    report.area = area;
    report.tag = record.tag.str();
    report.messages = int(r.index.size());
    report.bytesBefore = r.textSize;
    PurgeLimits limits{record.maxMessages, record.maxDays, record.killReceived != 0, sendsMail(record)};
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
    newOffsets.reserve(fates.size());
    int64_t cursor = 0;
    for (size_t n = 0; n < fates.size(); ++n)
      if (fates[n] == Removal::kept && newOffsets.emplace(r.index[n].textOffset, int32_t(cursor)).second)
        cursor += r.lengths[n];
    report.bytesAfter = cursor + 2;
    if (report.removed() == 0 && report.bytesAfter >= report.bytesBefore) return;
    summary_.areas.push_back(report);
    if (settings_.dryRun) return;

    replaced.renumbering = std::make_unique<Renumbering>(fates);
    if (PurgeFailure failure = writeAreaFiles(area, r, fates, newOffsets, *replaced.renumbering)) return fail(*failure);
    replaced_.push_back(std::move(replaced));
  }

  PurgeFailure writeAreaFiles(int area, const AreaReading& r, const std::vector<Removal>& fates,
                              const NewOffsets& newOffsets, const Renumbering& renumbering) {
    const std::string textName = replacementName(textFileName(base_, area));
    const std::string indexName = replacementName(indexFileName(base_, area));
    written_.push_back(textName);
    // Kept records were read from the text file, so it is there when one is.
    File from = File::open(textFileName(base_, area), FileMode::read);
    File to = File::open(textName, FileMode::create);
    if (!to) return format("cannot write %s", textName.c_str());
    int64_t written = 0;
    for (size_t n = 0; n < fates.size(); ++n) {
      if (fates[n] != Removal::kept) continue;
      const int32_t offset = r.index[n].textOffset;
      if (newOffsets.at(offset) != written) continue;  // a shared record, already copied
      const int64_t length = r.lengths[n];
      if (!copyRange(from, offset, length, to)) return format("cannot write %s", textName.c_str());
      written += length;
    }
    const uint8_t closing[2] = {0, 0};
    if (!to.write(closing, 2) || !to.sync() || !to.close()) return format("cannot write %s", textName.c_str());

    std::vector<uint8_t> index;
    index.reserve(size_t(renumbering.newCount()) * kIndexRecordSize);
    for (size_t n = 0; n < fates.size(); ++n) {
      if (fates[n] != Removal::kept) continue;
      IndexRecord record = r.index[n];
      record.textOffset = newOffsets.at(record.textOffset);
      record.replyTo = renumbering.link(record.replyTo);
      record.nextReply = renumbering.link(record.nextReply);
      index.resize(index.size() + kIndexRecordSize);
      record.store(index.data() + index.size() - kIndexRecordSize);
    }
    written_.push_back(indexName);
    if (PurgeFailure failure = writeReplacement(indexName, index)) return failure;
    return std::nullopt;
  }

  const Renumbering* renumberingOf(int area) const {
    for (const ReplacedArea& a : replaced_)
      if (a.area == area) return a.renumbering.get();
    return nullptr;
  }

  // "LastRead.NEW": the entries of every user in the replaced areas renumbered.
  PurgeFailure writeLastRead(bool& written) {
    const std::string name = lastReadFileName(base_);
    std::vector<uint8_t> bytes = wholeFile(name);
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
    if (!platform::fileExists(name)) return std::nullopt;
    std::vector<uint8_t> bytes;
    DestPtrReader reader(base_);
    for (DestPtrRecord record; reader.next(record);) {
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

  bool baseUnchanged() const {
    for (const ReplacedArea& a : replaced_)
      if (stampOf(indexFileName(base_, a.area)) != a.indexStamp || stampOf(textFileName(base_, a.area)) != a.textStamp)
        return false;
    return stampOf(lastReadFileName(base_)) == lastReadStamp_ && stampOf(destPtrFileName(base_)) == journalStamp_;
  }

  void finish() {
    PurgePlan plan;
    for (const ReplacedArea& a : replaced_) plan.areas.push_back(a.area);
    lastReadStamp_ = stampOf(lastReadFileName(base_));
    journalStamp_ = stampOf(destPtrFileName(base_));
    if (PurgeFailure failure = writeLastRead(plan.lastRead)) return fail(*failure);
    if (PurgeFailure failure = writeJournal(plan.journal)) return fail(*failure);
    if (!baseUnchanged())
      return fail("the base was changed by another program during the purge; nothing was changed, run it again");
    if (PurgeFailure failure = commitPurgePlan(base_, plan)) return fail(*failure);
    written_.clear();  // from here on they belong to the plan
    if (PurgeFailure failure = installPurge(base_, plan))
      throw platform::ProgramExit(1, format("The purge cannot be finished: %s\a\n", failure->c_str()));
  }

  void removeReplacements() {
    for (const std::string& name : written_) platform::removeFile(name);
    written_.clear();
  }

  Base& base_;
  const PurgeSettings& settings_;
  PurgeSummary summary_;
  std::vector<ReplacedArea> replaced_;
  std::vector<std::string> written_;  // replacement files not yet committed
  std::optional<FileStamp> lastReadStamp_, journalStamp_;
};

}  // namespace

PurgeSummary purgeBase(Base& base, const PurgeSettings& settings) { return Purger(base, settings).run(); }

}  // namespace msgbase
