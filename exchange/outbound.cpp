/*
 * Works out where mail for an address lies in the outbound, under which names, and guards it while
 * in use. outboundPlace gives the directory and stem; the extension functions complete the name
 * from the Flavour that flavourOf chose. BusyFlag builds its flag from the same place, so the
 * place must be found first, and held() asked before the files are touched. newBundleName and
 * appendFlowLine serve mail that is packed and listed in a flow file.
 */
#include "exchange/outbound.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "msgbase/friends.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/format.h"

namespace exchange {

using platform::format;

// The tests run in order of rank: Crash beats Hold within a message, and a message on Hold stays
// so even for a friend with the crash flag.
Flavour flavourOf(uint16_t attributes, uint16_t friendFlags) {
  if (attributes & msgbase::kAttrCrash) return Flavour::crash;
  if (attributes & msgbase::kAttrHold) return Flavour::hold;
  if (friendFlags & msgbase::kFriendCrashMail) return Flavour::crash;
  if (friendFlags & msgbase::kFriendHoldMail) return Flavour::hold;
  return Flavour::normal;
}

std::string rawPacketExtension(Flavour f) {
  switch (f) {
    case Flavour::crash: return "cut";
    case Flavour::hold: return "hut";
    case Flavour::direct: return "dut";
    case Flavour::normal: break;
  }
  return "out";
}

std::string flowExtension(Flavour f) {
  switch (f) {
    case Flavour::crash: return "clo";
    case Flavour::hold: return "hlo";
    case Flavour::direct: return "dlo";
    case Flavour::normal: break;
  }
  return "flo";
}

std::optional<OutboundPlace> outboundPlace(msgbase::Base& base, const msgbase::NetAddress& to) {
  std::string dos = base.node.outboundDir.str();
  if (dos.empty()) return std::nullopt;
  while (!dos.empty() && (dos.back() == '\\' || dos.back() == '/')) dos.pop_back();
  std::string host = platform::hostPath(dos.empty() ? "/" : dos);
  const int defaultZone = base.node.akas[0].address.zone;
  // Zone 0 counts as the station's own. Zone 3 adds ".003"; a zone above 4095 needs a fourth
  // digit.
  if (to.zone != defaultZone && to.zone > 0)
    host += format(to.zone > 0xFFF ? ".%04x" : ".%03x", unsigned(to.zone));
  // The casts keep a negative number at four digits: -1 gives ffff, not ffffffff.
  std::string net = format("%04x%04x", unsigned(uint16_t(to.net)), unsigned(uint16_t(to.node)));
  OutboundPlace place;
  if (to.point != 0) {
    host += "/" + net + ".pnt";
    place.stem = format("%08x", unsigned(uint16_t(to.point)));
  } else {
    place.stem = net;
  }
  std::error_code error;
  std::filesystem::create_directories(host, error);
  // The error of the call above is not looked at; what counts is whether the directory is there
  // now.
  if (!std::filesystem::is_directory(host)) return std::nullopt;
  place.directory = host + "/";
  return place;
}

std::optional<std::string> newBundleName(const std::string& directory, uint32_t stamp, const std::tm& now) {
  static const char* const kDays[7] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
  std::tm date = now;
  date.tm_isdst = -1;
  std::mktime(&date);  // works out the day of the week from the date
  // Keeps the index within 0 to 6 even if tm_wday is out of range.
  const char* day = kDays[((date.tm_wday % 7) + 7) % 7];
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (const char* d = kDigits; *d; ++d) {
    std::string name = format("%08x.%s%c", stamp, day, *d);
    if (!platform::fileExists(directory + name)) return name;
  }
  return std::nullopt;
}

// O_EXCL makes testing and creating one step, so two programs cannot both get the flag. With a
// patience of 3 it sleeps up to 30 times for a tenth of a second; 0 means a single try. An error
// other than an existing flag ends the wait at once.
BusyFlag::BusyFlag(const OutboundPlace& place, int patienceSeconds) : path_(place.directory + place.stem + ".bsy") {
  for (int tries = 0;; ++tries) {
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      // Who holds it, for a person looking at a flag left behind.
      std::string pid = std::to_string(::getpid()) + "\n";
      // The flag works by existing, so a failed write of the number does not matter.
      if (::write(fd, pid.data(), pid.size()) < 0) pid.clear();
      ::close(fd);
      held_ = true;
      return;
    }
    if (errno != EEXIST || tries >= patienceSeconds * 10) return;
    ::usleep(100 * 1000);
  }
}

BusyFlag::~BusyFlag() {
  // A flag that was not obtained belongs to another program and must stay.
  if (held_) ::unlink(path_.c_str());
}

bool appendFlowLine(const std::string& flowFile, const std::string& file) {
  // The mailer may run in another directory, where a relative path would lead elsewhere.
  std::error_code error;
  std::string absolute = std::filesystem::absolute(file, error).lexically_normal().string();
  if (error) return false;
  platform::File flow = platform::File::openHost(flowFile, platform::FileMode::append);
  std::string line = "^" + absolute + "\n";
  return flow && flow.write(line.data(), line.size()) && flow.close();
}

}  // namespace exchange
