#include "exchange/import_journal.h"

#include "platform/le_bytes.h"
#include "platform/record_file.h"

namespace exchange {

namespace {
constexpr size_t kRecordSize = 14;
}

ImportJournal::ImportJournal(const std::string& packetPath) : path_(pathOf(packetPath)) {
  file_ = platform::File::openHost(path_, platform::FileMode::update);
  if (!file_) {
    // Only a journal that is not there yet is made; one that cannot be opened is not emptied.
    if (platform::File::openHost(path_, platform::FileMode::read)) return;
    file_ = platform::File::openHost(path_, platform::FileMode::createUpdate);
    return;
  }
  // A record cut short by a stopped run does not count; the next append goes over it.
  const int64_t whole = file_.size() / int64_t(kRecordSize);
  uint8_t bytes[kRecordSize];
  if (whole <= 0 || !file_.seek((whole - 1) * int64_t(kRecordSize)) || !file_.readExact(bytes, kRecordSize)) return;
  JournalRecord r;
  r.message = platform::loadU32(bytes);
  r.part = platform::loadU16(bytes + 4);
  r.area = platform::loadI16(bytes + 6);
  r.number = platform::loadI16(bytes + 8);
  r.textOffset = platform::loadI32(bytes + 10);
  last_ = r;
}

bool ImportJournal::record(const JournalRecord& r) {
  uint8_t bytes[kRecordSize] = {};
  platform::storeU32(bytes, r.message);
  platform::storeU16(bytes + 4, r.part);
  platform::storeI16(bytes + 6, r.area);
  platform::storeI16(bytes + 8, r.number);
  platform::storeI32(bytes + 10, r.textOffset);
  // After the last whole record, and cut back when it fails: a partial record
  // would shift every later one.
  return file_ && platform::appendRecords(file_, kRecordSize, bytes);
}

bool ImportJournal::remove() {
  file_.close();
  return platform::removeHost(path_);
}

}  // namespace exchange
