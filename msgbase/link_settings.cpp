#include "msgbase/link_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/log.h"
#include "platform/dos_path.h"
#include "platform/format.h"
#include "platform/program_exit.h"
#include "platform/record_file.h"

namespace msgbase {

using platform::File;
using platform::FileMode;

namespace {

std::string writeFailure(const std::string& name) {
  return platform::format("I cannot write the link settings! please check for %s", name.c_str());
}

// Friend j as defined in the friend table; a number outside 0 to 255 and a
// friend that is not defined end with exit code 2.
FriendRecord definedFriend(Base& base, int64_t j) {
  if (j < 0 || j >= kFriendCount) throw platform::ProgramExit(2, "Not a valid friend number\a\n");
  File file = File::open(friendFileName(base), FileMode::read);
  std::optional<FriendRecord> record;
  if (file) record = readFriend(file, int(j));
  if (!record || !(record->flags & kFriendDefined))
    throw platform::ProgramExit(
        2, platform::format("Friend#%d is not defined; please run QUORVEX SETFRIEND\a\n", int(j)));
  return *record;
}

// Creates the file for its owner alone, before any password goes into it.
bool createPrivately(const std::string& name) {
  const int fd = ::open(platform::hostPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  return fd >= 0 && ::close(fd) == 0;
}

// Reads friend j's settings, lets `change` alter them and writes them back.
template <typename Change>
FriendRecord updateLink(Base& base, int64_t j, Change change) {
  const FriendRecord friendRecord = definedFriend(base, j);
  const std::string name = linkFileName(base);
  LinkRecord link = readLink(base, int(j));
  change(link);
  if (!platform::fileExists(name) && !createPrivately(name)) fatalError(base, writeFailure(name));
  File file = File::open(name, FileMode::update);
  if (!file) fatalError(base, writeFailure(name));
  // Default records fill a gap up to j, in the same write as the record.
  const int64_t count = file.size() / int64_t(kLinkRecordSize);
  const int64_t first = std::min<int64_t>(count, j);
  std::vector<uint8_t> bytes(size_t(j - first + 1) * kLinkRecordSize);
  for (int64_t k = first; k < j; ++k) LinkRecord{}.store(bytes.data() + (k - first) * kLinkRecordSize);
  link.store(bytes.data() + bytes.size() - kLinkRecordSize);
  if (!platform::writeRecordsAt(file, first * int64_t(kLinkRecordSize), bytes) || !file.close())
    fatalError(base, writeFailure(name));
  return friendRecord;
}

void requireLength(std::string_view password, size_t max, const char* what) {
  if (password.size() > max)
    throw platform::ProgramExit(2, platform::format("%s too long (at most %d characters)\a\n", what, int(max)));
}

void confirmPassword(Base& base, int64_t j, const FriendRecord& f, const char* what, bool own) {
  if (own)
    std::fprintf(base.out, "Friend#%d (%s) has %s ********\n", int(j), formatAddress(f.address).c_str(), what);
  else
    std::fprintf(base.out, "Friend#%d (%s) takes the session password as %s\n", int(j),
                 formatAddress(f.address).c_str(), what);
}

}  // namespace

void LinkRecord::load(const uint8_t* p) {
  packetPassword.load(p);
  areafixPassword.load(p + 9);
  headerStyle = p[34] == kHeaderAuxNet ? kHeaderAuxNet : kHeaderOrigPoint;
  autoCreate = p[35] == 1;
  std::memcpy(reserved.data(), p + 36, reserved.size());
}

void LinkRecord::store(uint8_t* p) const {
  packetPassword.store(p);
  areafixPassword.store(p + 9);
  p[34] = headerStyle;
  p[35] = autoCreate ? 1 : 0;
  std::memcpy(p + 36, reserved.data(), reserved.size());
}
static_assert(36 + 28 == kLinkRecordSize);

std::string linkFileName(const Base& base) { return baseFile(base, "LinkSet.Vyn"); }

LinkRecord readLink(Base& base, int j) {
  LinkRecord link;
  const std::string name = linkFileName(base);
  File file = File::open(name, FileMode::read);
  if (!file && platform::nameTaken(name))
    fatalError(base, platform::format("I cannot read %s: %s", name.c_str(), platform::readProblem(name).c_str()));
  std::array<uint8_t, kLinkRecordSize> bytes;
  if (file && j >= 0 && file.seek(int64_t(j) * int64_t(kLinkRecordSize)) && file.readExact(bytes.data(), bytes.size()))
    link.load(bytes.data());
  if (file.readFailed()) fatalError(base, platform::format("I cannot read %s", name.c_str()));
  return link;
}

DefinedLink definedLink(Base& base, int64_t j) { return {definedFriend(base, j), readLink(base, int(j))}; }

std::string packetPasswordOf(const FriendRecord& f, const LinkRecord& link) {
  const std::string own = link.packetPassword.str();
  return (own.empty() ? f.sessionPassword.str() : own).substr(0, kMaxPacketPassword);
}

std::string areafixPasswordOf(const FriendRecord& f, const LinkRecord& link) {
  const std::string own = link.areafixPassword.str();
  return own.empty() ? f.sessionPassword.str() : own;
}

void setLinkPacketPassword(Base& base, int64_t j, std::string_view password) {
  requireLength(password, kMaxPacketPassword, "Packet password");
  const FriendRecord f = updateLink(base, j, [&](LinkRecord& r) { r.packetPassword.assign(password); });
  confirmPassword(base, j, f, "packet password", !password.empty());
}

void setLinkAreafixPassword(Base& base, int64_t j, std::string_view password) {
  requireLength(password, kMaxAreafixRequestPassword, "Areafix password");
  const FriendRecord f = updateLink(base, j, [&](LinkRecord& r) { r.areafixPassword.assign(password); });
  confirmPassword(base, j, f, "Areafix password", !password.empty());
}

void setLinkHeaderStyle(Base& base, int64_t j, uint8_t style) {
  const FriendRecord f = updateLink(base, j, [&](LinkRecord& r) { r.headerStyle = style; });
  std::fprintf(base.out, "Friend#%d (%s) gets packet headers with %s\n", int(j), formatAddress(f.address).c_str(),
               style == kHeaderAuxNet ? "origNet -1 and auxNet (FSC-0048)" : "origNet and origPoint (FSC-0039)");
}

void setLinkAutoCreate(Base& base, int64_t j, bool on) {
  const FriendRecord f = updateLink(base, j, [&](LinkRecord& r) { r.autoCreate = on; });
  std::fprintf(base.out, "Echomail from Friend#%d (%s) for a tag without an area %s\n", int(j),
               formatAddress(f.address).c_str(), on ? "makes the area" : "goes to the bad-mail area");
}

}  // namespace msgbase
