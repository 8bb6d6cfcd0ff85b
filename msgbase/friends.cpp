/*
 * Keeps the friend list in a file of fixed-size records, where a friend's number is the index of
 * its record. load and store translate between the bytes and FriendRecord, and readFriend fetches
 * one record by number. setFriend writes a new record and fills any gap before it, while the
 * areafix and session setters go through updateDefinedFriend, which changes a record already
 * marked as defined. The two list functions only read. Code after a fatalError call relies on that
 * call not returning.
 */
#include "msgbase/friends.h"

#include <algorithm>
#include <array>
#include <vector>

#include "msgbase/argument_checks.h"
#include "msgbase/base.h"
#include "platform/format.h"
#include "platform/record_file.h"
#include "platform/le_bytes.h"
#include "platform/program_exit.h"

namespace msgbase {

using platform::File;
using platform::FileMode;

namespace {

// One less than the 25 bytes the areafix password takes in the record, offsets 86 to 110.
constexpr size_t kMaxPassword = 24;

std::string writeFailure(const std::string& name) {
  return platform::format("I cannot write friend file! please check for %s", name.c_str());
}

// The buffer grows first and its address is taken afterwards, since resize may move the bytes.
void appendFriend(std::vector<uint8_t>& bytes, const FriendRecord& record) {
  bytes.resize(bytes.size() + kFriendRecordSize);
  record.store(bytes.data() + bytes.size() - kFriendRecordSize);
}

// The division drops an incomplete record at the end: 400 bytes hold 2 records of 195, and the
// last 10 bytes are not counted.
int64_t wholeRecords(File& file) { return file.size() / int64_t(kFriendRecordSize); }

}  // namespace

// `p` must point to a full record of 195 bytes. The fields are packed without padding, so each one
// ends where the next offset begins: the packer has 13 bytes (8 to 20) and its arguments 40 (21 to
// 60).
void FriendRecord::load(const uint8_t* p) {
  address = {platform::loadI16(p), platform::loadI16(p + 2), platform::loadI16(p + 4), platform::loadI16(p + 6)};
  packer.load(p + 8);
  packerArgs.load(p + 21);
  sessionPassword.load(p + 61);
  areafixPassword.load(p + 86);
  areafixLevel = platform::loadU16(p + 111);
  flags = platform::loadU16(p + 113);
  comment.load(p + 115);
}

// The offsets must match those in load one for one, or a field would be read back from another's
// bytes.
void FriendRecord::store(uint8_t* p) const {
  platform::storeI16(p, address.zone);
  platform::storeI16(p + 2, address.net);
  platform::storeI16(p + 4, address.node);
  platform::storeI16(p + 6, address.point);
  packer.store(p + 8);
  packerArgs.store(p + 21);
  sessionPassword.store(p + 61);
  areafixPassword.store(p + 86);
  platform::storeU16(p + 111, areafixLevel);
  platform::storeU16(p + 113, flags);
  comment.store(p + 115);
}
// The comment is the last field; this stops the build when the record size no longer agrees with
// the offsets above.
static_assert(115 + 80 == kFriendRecordSize);

// The mask has the same length for every password, so the output shows only whether one is set.
const char* maskedPassword(const platform::FixedText<25>& password) { return password.empty() ? "" : "********"; }

std::string friendFileName(const Base& base) { return baseFile(base, "FriendNd.Vyn"); }

// A number past the end of the file gives nothing, like a failed read. The flags are not tested
// here, so a placeholder comes back as a record and callers that need a defined friend must check.
std::optional<FriendRecord> readFriend(File& file, int j) {
  std::array<uint8_t, kFriendRecordSize> bytes;
  if (j < 0 || !file.seek(int64_t(j) * int64_t(kFriendRecordSize)) || !file.readExact(bytes.data(), bytes.size()))
    return std::nullopt;
  FriendRecord record;
  record.load(bytes.data());
  return record;
}

void setFriend(Base& base, int64_t j, const NetAddress& address, std::string_view packer,
               std::string_view packerArgs, std::optional<std::string_view> flavour) {
  if (j < 0 || j >= kFriendCount) fatalError(base, "Not a valid friend number");
  // The number and the program are checked before the file is opened, so a refusal creates no
  // file.
  requireProgramFits(packer, packerArgs);

  std::string name = friendFileName(base);
  File file;
  if (platform::fileExists(name)) {
    file = File::open(name, FileMode::update);
  } else {
    std::fprintf(base.out, "Creating %s...\n", name.c_str());
    file = File::open(name, FileMode::createUpdate);
  }
  if (!file) fatalError(base, writeFailure(name));

  // The placeholders and the record go out in one write that is undone when
  // it fails, so the file keeps whole records.
  std::vector<uint8_t> bytes;
  int64_t count = wholeRecords(file);
  // With 2 records and j = 5, writing starts at byte 390; placeholders 2, 3 and 4 take 585 bytes,
  // so the new record lands at 975, which is 5 * 195. When j is below the count, the write
  // replaces record j and adds no placeholders.
  const int64_t position = std::min(count, j) * int64_t(kFriendRecordSize);
  if (count < j) {
    std::fprintf(base.out, "Adding empty entries");
    FriendRecord placeholder;
    placeholder.flags = kFriendPlaceholder;
    for (int64_t k = count; k < j; ++k) {
      appendFriend(bytes, placeholder);
      std::fprintf(base.out, ".");
    }
    std::fprintf(base.out, "\n");
  }

  // Built afresh and not read from the file, so setting an existing friend again returns its
  // passwords, areafix level and comment to their defaults.
  FriendRecord record;
  record.address = address;
  record.packer.assign(packer);
  record.packerArgs.assign(packerArgs);
  record.flags = kFriendDefined;
  // Only a capital first letter counts, so at most one of the two flags is set; any other flavour
  // leaves the friend merely defined.
  if (flavour && flavour->starts_with('C')) record.flags |= kFriendCrashMail;
  if (flavour && flavour->starts_with('H')) record.flags |= kFriendHoldMail;
  appendFriend(bytes, record);
  // Closing is part of the test because a write error may surface only then; success is reported
  // after both have worked.
  if (!platform::writeRecordsAt(file, position, bytes) || !file.close()) fatalError(base, writeFailure(name));
  std::fprintf(base.out, "Friend#%d set to %s\n", int(j), formatAddress(address).c_str());
}

namespace {

// Reads defined friend j, lets `change` alter it and writes it back. A number
// outside 0 to 255, no friend file and a friend that is not defined are refused
// with exit code 2, the file unchanged.
template <typename Change>
FriendRecord updateDefinedFriend(Base& base, int64_t j, Change change) {
  if (j < 0 || j >= kFriendCount) throw platform::ProgramExit(2, "Not a valid friend number\a\n");
  std::string name = friendFileName(base);
  bool exists = platform::fileExists(name);
  // A missing file goes on as an unopened File and ends in the "not defined" message below, while
  // a file that exists but cannot be opened is a file failure.
  File file = exists ? File::open(name, FileMode::update) : File();
  if (exists && !file) fatalError(base, writeFailure(name));
  std::optional<FriendRecord> record;
  if (file) record = readFriend(file, int(j));
  if (!record || !(record->flags & kFriendDefined))
    throw platform::ProgramExit(
        2, platform::format("Friend#%d is not defined; please run QUORVEX SETFRIEND\a\n", int(j)));
  change(*record);
  std::vector<uint8_t> bytes;
  appendFriend(bytes, *record);
  // The record was just read from this offset, so the write replaces it and the file keeps its
  // length.
  if (!platform::writeRecordsAt(file, j * int64_t(kFriendRecordSize), bytes) || !file.close())
    fatalError(base, writeFailure(name));
  // The copy returned includes the change, so callers report what was written.
  return *record;
}

}  // namespace

void setFriendAreafix(Base& base, int64_t j, std::string_view password, uint8_t level) {
  if (password.size() > kMaxPassword)
    throw platform::ProgramExit(2, "Areafix password too long (at most 24 characters)\a\n");
  // Capturing by reference works because the lambda has run by the time updateDefinedFriend
  // returns.
  FriendRecord record = updateDefinedFriend(base, j, [&](FriendRecord& r) {
    r.areafixPassword.assign(password);
    r.areafixLevel = level;
  });
  const NetAddress& a = record.address;
  std::fprintf(base.out, "Now %s is enable to Areafix with level %d and passowrd %s\n", formatAddress(a).c_str(),
               level, maskedPassword(record.areafixPassword));
}

void setFriendSession(Base& base, int64_t j, std::string_view password) {
  if (password.size() > kMaxSessionPassword)
    throw platform::ProgramExit(
        2, platform::format("Session password too long (at most %d characters)\a\n", int(kMaxSessionPassword)));
  FriendRecord record = updateDefinedFriend(base, j, [&](FriendRecord& r) { r.sessionPassword.assign(password); });
  // An empty password is accepted and removes the one in the record, hence the separate message.
  if (record.sessionPassword.empty())
    std::fprintf(base.out, "Friend#%d (%s) has no session password\n", int(j), formatAddress(record.address).c_str());
  else
    std::fprintf(base.out, "Friend#%d (%s) has session password %s\n", int(j), formatAddress(record.address).c_str(),
                 maskedPassword(record.sessionPassword));
}

void listFriends(Base& base) {
  File file = File::open(friendFileName(base), FileMode::read);
  if (!file) {
    std::fprintf(base.out, "No friend defined: run QUORVEX SETFRIEND\n");
    return;
  }
  int64_t count = wholeRecords(file);
  for (int j = 0; j < count; ++j) {
    std::optional<FriendRecord> record = readFriend(file, j);
    if (!record) break;
    // Skipped records still use up their number, so the numbers printed are the ones the set
    // functions take.
    if (!(record->flags & kFriendDefined)) continue;
    std::fprintf(base.out, "%4d: %s %s\n", j, formatAddress(record->address).c_str(),
                 record->flags & kFriendUsesQuorvex ? "Uses Quorvex" : "");
    // Without a session password both the words before the mask and the mask itself are empty, and
    // the line ends after the packer arguments.
    bool passworded = !record->sessionPassword.empty();
    std::fprintf(base.out, "      Packer: %s %s%s %s\n", shownField(base, record->packer).c_str(),
                 shownField(base, record->packerArgs).c_str(),
                 passworded ? ", passworded with " : "", maskedPassword(record->sessionPassword));
    // Level 0 hides the areafix line even when a password is stored.
    if (record->areafixLevel != 0)
      std::fprintf(base.out, "      Areafix level: %d (Password %s)\n", record->areafixLevel,
                   maskedPassword(record->areafixPassword));
    std::fprintf(base.out, "      %s\n", shownField(base, record->comment).c_str());
  }
}

void listFriendLinks(Base& base) {
  // Without a friend file every link names an unknown node.
  File file = File::open(friendFileName(base), FileMode::read);
  for (int a = 0; a < base.node.areaCount; ++a) {
    const AreaRecord area = areaRecord(base, a);
    // An area without a tag is left out, but the areas after it keep their own numbers.
    if (area.tag.empty()) continue;
    std::fprintf(base.out, "%5d: %-30s ", a, shownField(base, area.tag).c_str());
    for (int j = 0; j < kFriendCount; ++j) {
      if (!area.friendLinked(j)) continue;
      // Declared anew for each link, so a failed read cannot show the address of the link before
      // it.
      std::optional<FriendRecord> record;
      if (file) record = readFriend(file, j);
      if (record)
        std::fprintf(base.out, "%s ", formatAddress(record->address).c_str());
      else
        std::fprintf(base.out, "UNKNOWN NODE %d! ", j);
    }
    std::fprintf(base.out, "\n");
  }
}

}  // namespace msgbase
