// The two pointer files of the base:
//
// "LastRead.Vyn": one int16 message number per (user, area) pair, the message
//   each of the 8 users was at when leaving each area; the entry of user u and
//   area a lies at byte 2 * (u * areaCount + a). The file holds 16 * areaCount
//   bytes; it is made with the base and never changes size afterwards.
//
// "DestPtr.Vyn": a journal of 44-byte records, one per message written to the
//   base, in the order of writing, read from the start by the personal-mail
//   scan:
//     0  char[36] toName   addressee as stored in the header, zero-terminated
//    36  int16    area
//    38  int16    message  its index position in that area
//    40  4 bytes  reserved, written as zero
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/result.h"
#include "platform/dos_file.h"
#include "platform/fixed_text.h"

namespace msgbase {

struct Base;

constexpr size_t kDestPtrRecordSize = 44;

struct DestPtrRecord {
  platform::FixedText<36> toName;
  int16_t area = 0;
  int16_t message = 0;
  std::array<uint8_t, 4> reserved{};

  void load(const uint8_t* p);
  void store(uint8_t* p) const;
  bool operator==(const DestPtrRecord&) const = default;
};

std::string lastReadFileName(const Base& base);
std::string destPtrFileName(const Base& base);

// The stored entry of a user and an area, without any message; nothing when the
// file is missing or has no entry there.
std::optional<int16_t> readLastReadEntry(Base& base, int user, int area);

// Overwrites the entry of a user and an area with `message`, then prints
// "Lastread for %s is set to %d/%d" (the user's name, or the user number for a
// user outside 0 to 7, then area and message) unless quiet, and logs it. An area outside the base ends the
// program with "%d is not a valid area number". An entry that the file does not
// hold (the file is missing, or the user lies beyond the eight of the base)
// stores nothing, prints nothing, and makes the call return false: the file
// never grows here.
bool setLastRead(Base& base, int user, int area, int message, bool quiet);

// The entry of a user and an area (0 when the file has none), always printed
// and logged with the text of setLastRead.
int getLastRead(Base& base, int user, int area);

// Appends one record to "DestPtr.Vyn", creating the file when missing. The name
// is cut to 35 characters. A record that cannot be written is refused with
// "I cannot write %s".
Outcome appendJournalRecord(Base& base, std::string_view toName, int area, int message);

// "DestPtr.Vyn" as the base holds it open between appends: looked at once under
// each lock of the pointers, so that what others appended or cut meanwhile is
// taken up, and opened anew when another file was put in its place (a purge).
struct HeldJournal {
  std::string name;  // the DOS name it was opened by
  std::string host;  // that name resolved
  platform::File file;
};

// appendJournalRecord, ending the program through fatalError on its refusal.
void appendDestPtr(Base& base, std::string_view toName, int area, int message);

// Reads "DestPtr.Vyn" from its first record on, in large blocks, for a scan of
// the whole journal. A missing file reads as empty; a partial record at the end
// of the file is not returned.
class DestPtrReader {
 public:
  explicit DestPtrReader(const Base& base);
  // The next record, or false after the last one.
  bool next(DestPtrRecord& record);

 private:
  platform::File file_;
  std::vector<uint8_t> block_;
  size_t position_ = 0;  // of the next record in block_
  size_t filled_ = 0;    // bytes of block_ that hold records
};

}  // namespace msgbase
