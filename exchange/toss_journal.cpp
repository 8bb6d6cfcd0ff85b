/*
 * Keeps the progress of a packet in records of fixed size, so the last one is found from the file
 * size alone. The constructor reads it for a resuming run, trims an incomplete tail and opens the
 * file for appending; record() then adds to the end.
 */
#include "exchange/toss_journal.h"

#include <cstdio>
#include <filesystem>

#include "platform/le_bytes.h"

namespace exchange {

namespace {
constexpr size_t kRecordSize = 14;
}

TossJournal::TossJournal(const std::string& packetPath) : path_(pathOf(packetPath)) {
  {
    platform::File existing = platform::File::openHost(path_, platform::FileMode::read);
    if (existing) {
      int64_t size = existing.size();
      // A file of 33 bytes has two whole records: the last is read at byte 14, and the file is
      // then cut to 28.
      int64_t whole = size / int64_t(kRecordSize);
      uint8_t bytes[kRecordSize];
      if (whole > 0 && existing.seek((whole - 1) * int64_t(kRecordSize)) && existing.readExact(bytes, kRecordSize)) {
        JournalRecord r;
        r.message = platform::loadU32(bytes);
        r.part = platform::loadU16(bytes + 4);
        r.area = platform::loadI16(bytes + 6);
        r.number = platform::loadI16(bytes + 8);
        r.textOffset = platform::loadI32(bytes + 10);
        last_ = r;
      }
      // A record cut short by a stopped run is dropped, so the next ones stay aligned.
      if (size != whole * int64_t(kRecordSize)) {
        existing.close();
        std::error_code error;
        std::filesystem::resize_file(path_, uintmax_t(whole) * kRecordSize, error);
      }
    }
  }
  file_ = platform::File::openHost(path_, platform::FileMode::append);
}

bool TossJournal::record(const JournalRecord& r) {
  uint8_t bytes[kRecordSize] = {};
  platform::storeU32(bytes, r.message);
  platform::storeU16(bytes + 4, r.part);
  platform::storeI16(bytes + 6, r.area);
  platform::storeI16(bytes + 8, r.number);
  platform::storeI32(bytes + 10, r.textOffset);
  // On false the caller must not store the part, as a resumed run would not know of it.
  return file_ && file_.write(bytes, kRecordSize) && file_.flush();
}

void TossJournal::remove() {
  file_.close();
  std::remove(path_.c_str());
}

}  // namespace exchange
