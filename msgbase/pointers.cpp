/*
 * Keeps two binary files of a base: a table of last-read message numbers indexed by user and area,
 * and a journal of fixed-size records appended at its end. Writers of either file hold the pointer
 * lock while they work; the readers here take none. The journal stays open in the base between
 * appends, so an append first checks that the open handle still belongs to the named file.
 */
#include "msgbase/pointers.h"

#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/log.h"
#include "msgbase/node_config.h"
#include "platform/dos_path.h"
#include "platform/format.h"
#include "platform/record_file.h"
#include "platform/le_bytes.h"

namespace msgbase {

using platform::File;
using platform::FileMode;

// A record is 44 bytes: the name at 0, the area at 36, the message at 38 and the reserved bytes
// from 40, carried through unchanged. store must use the same offsets.
void DestPtrRecord::load(const uint8_t* p) {
  toName.load(p);
  area = platform::loadI16(p + 36);
  message = platform::loadI16(p + 38);
  platform::loadBytes(p + 40, reserved);
}

void DestPtrRecord::store(uint8_t* p) const {
  toName.store(p);
  platform::storeI16(p + 36, area);
  platform::storeI16(p + 38, message);
  platform::storeBytes(p + 40, reserved);
}

std::string lastReadFileName(const Base& base) { return baseFile(base, "LastRead.Vyn"); }
std::string destPtrFileName(const Base& base) { return baseFile(base, "DestPtr.Vyn"); }

namespace {

// A negative area would land on another user's entries, so it is refused like
// one beyond the base.
void requirePointerArea(Base& base, int area) {
  if (area < 0 || area >= base.node.areaCount)
    fatalError(base, "", platform::format("%d is not a valid area number", area));
}

// Each user has one row of areaCount two-byte entries. With 100 areas, user 2 and area 5 give 2 *
// (2 * 100 + 5) = 410.
int64_t entryPosition(const Base& base, int user, int area) {
  return 2 * (int64_t(user) * base.node.areaCount + area);
}

std::string userText(const Base& base, int user) {
  if (user >= 0 && user < kUserCount) return base.node.users[user].str();
  return std::to_string(user);
}

void reportLastRead(Base& base, int user, int area, int message, bool quiet) {
  std::string text =
      platform::format("Lastread for %s is set to %d/%d", userText(base, user).c_str(), area, message);
  // quiet silences the console only; the log line is written either way.
  if (!quiet) std::fprintf(base.out, "%s\n", text.c_str());
  logLine(base, ' ', text, 3);
}

}  // namespace

// Gives no value when the file is missing or ends before the entry. The area is not checked here,
// so callers do that first.
std::optional<int16_t> readLastReadEntry(Base& base, int user, int area) {
  File file = File::open(lastReadFileName(base), FileMode::read);
  uint8_t bytes[2];
  if (!file || !file.seek(entryPosition(base, user, area)) || !file.readExact(bytes, 2)) return std::nullopt;
  return platform::loadI16(bytes);
}

bool setLastRead(Base& base, int user, int area, int message, bool quiet) {
  requirePointerArea(base, area);
  BaseLock lock = valueOrExit(base, lockPointers(base));
  File file = File::open(lastReadFileName(base), FileMode::update);
  int64_t position = entryPosition(base, user, area);
  // Only an entry wholly inside the file is overwritten; the table is never extended. The area is
  // already in range, so a negative position means a negative user.
  if (!file || position < 0 || position + 2 > file.size()) return false;
  uint8_t bytes[2];
  platform::storeI16(bytes, int16_t(message));
  if (!platform::writeRecordsAt(file, position, bytes) || !file.close()) return false;
  reportLastRead(base, user, area, int16_t(message), quiet);
  return true;
}

int getLastRead(Base& base, int user, int area) {
  requirePointerArea(base, area);
  // A missing entry reads as 0, just like a stored 0.
  int message = readLastReadEntry(base, user, area).value_or(0);
  reportLastRead(base, user, area, message, false);
  return message;
}

Outcome appendJournalRecord(Base& base, std::string_view toName, int area, int message) {
  DestPtrRecord record;
  record.toName.assign(toName.substr(0, toName.find('\0')));
  record.area = int16_t(area);
  record.message = int16_t(message);
  uint8_t bytes[kDestPtrRecordSize];
  record.store(bytes);
  Result<BaseLock> lock = lockPointers(base);
  if (!lock) return lock.refusal();
  const std::string name = destPtrFileName(base);
  const Refusal cannotWrite = refusal(Status::writeFailure, platform::format("I cannot write %s", name.c_str()));
  HeldJournal& held = base.journal;
  // An empty status means the held handle cannot be used and the journal must be opened again.
  std::optional<struct stat> status;
  if (held.file && held.name == name) {
    status = held.file.status();
    if (status && platform::leadsElsewhere(*status, held.host)) status.reset();
  }
  if (!status) {
    held.file.close();
    held.name = name;
    held.host = platform::hostPath(name);
    held.file = File::openHost(held.host, FileMode::update);
    // Only a missing journal is created; one that exists but does not open leads to the refusal
    // below.
    if (!held.file && !platform::fileExists(held.host)) held.file = File::openHost(held.host, FileMode::createUpdate);
    if (held.file) status = held.file.status();
    if (!status) return cannotWrite;
  }
  // The record goes after the last whole one and a failed append is cut back:
  // a partial record would shift every later one for the scan.
  const int64_t size = status->st_size;
  // With 100 bytes in the file, whole is 88 and the 12 stray bytes are cut off before the write.
  const int64_t whole = size - size % int64_t(kDestPtrRecordSize);
  if ((whole != size && !held.file.truncate(whole)) ||
      !platform::writeRecordsUndoably(held.file, whole, bytes, whole)) {
    held.file.close();  // opened anew at the next append
    return cannotWrite;
  }
  // The record is out: a writer that sees it refused would undo its message.
  return Done{};
}

void appendDestPtr(Base& base, std::string_view toName, int area, int message) {
  (void)valueOrExit(base, appendJournalRecord(base, toName, area, message));
}

// 4096 records, 176 KiB: a journal of a million records is read in 245 blocks.
constexpr size_t kDestPtrBlockRecords = 4096;

DestPtrReader::DestPtrReader(const Base& base)
    : file_(File::open(destPtrFileName(base), FileMode::read)) {}

bool DestPtrReader::next(DestPtrRecord& record) {
  if (position_ + kDestPtrRecordSize > filled_) {
    if (!file_) return false;
    block_.resize(kDestPtrBlockRecords * kDestPtrRecordSize);
    size_t got = file_.read(block_.data(), block_.size());
    // A partial record at the end of the journal is dropped.
    filled_ = got - got % kDestPtrRecordSize;
    position_ = 0;
    // Later calls then stop at the file check once this block is used up.
    if (got < block_.size()) file_.close();  // the end of the journal
    if (filled_ == 0) return false;
  }
  record.load(block_.data() + position_);
  position_ += kDestPtrRecordSize;
  return true;
}

}  // namespace msgbase
