/*
 * Works out where a destination's outbound files lie and what they are called, and keeps the flow
 * files that list what to send. outboundPlace gives the directory and stem, and the extension
 * functions give the ending for a Flavour without its dot. Lines go in through appendFlowLines and
 * come back through flowFileLines, on which flowLists searches. Nothing is remembered between
 * calls: the state is in the directories and files themselves.
 */
#include "exchange/outbound.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "msgbase/friends.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/format.h"
#include "platform/record_file.h"

namespace exchange {

using platform::format;

// Crash wins over hold at both levels. A message marked Hold for a friend with the crash flag is
// still held, as the message is asked first. direct is not given here.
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

std::optional<OutboundPlace> outboundPlace(msgbase::Base& base, const msgbase::NetAddress& to, bool make) {
  std::string dos = base.node.outboundDir.str();
  if (dos.empty()) return std::nullopt;
  while (!dos.empty() && (dos.back() == '\\' || dos.back() == '/')) dos.pop_back();
  // A configured path of nothing but slashes has been stripped to nothing by now and stands for
  // the root; a path that was not set at all has already returned.
  std::string host = platform::hostPath(dos.empty() ? "/" : dos);
  const int defaultZone = base.node.akas[0].address.zone;
  // A zone of 0 or below goes to the main directory like the station's own. Zone 3 adds ".003" and
  // zone 4096 adds ".1000".
  if (to.zone != defaultZone && to.zone > 0)
    host += format(to.zone > 0xFFF ? ".%04x" : ".%03x", unsigned(to.zone));
  // The casts to 16 bits keep a negative number to four digits: net -1, node 65 gives "ffff0041",
  // not a sign-extended "ffffffff" in front.
  std::string net = format("%04x%04x", unsigned(uint16_t(to.net)), unsigned(uint16_t(to.node)));
  OutboundPlace place;
  if (to.point != 0) {
    host += "/" + net + ".pnt";
    place.stem = format("%08x", unsigned(uint16_t(to.point)));
  } else {
    place.stem = net;
  }
  std::error_code error;
  // The error of creating is not looked at, because the directory test that follows decides for
  // both values of make.
  if (make) std::filesystem::create_directories(host, error);
  if (!std::filesystem::is_directory(host)) return std::nullopt;
  place.directory = host + "/";
  return place;
}

std::optional<std::string> newBundleName(const std::string& directory, uint32_t stamp, const std::tm& now) {
  static const char* const kDays[7] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
  std::tm date = now;
  // -1 lets the library work out daylight saving itself. All this is done on a copy, so the
  // caller's time stays as it was.
  date.tm_isdst = -1;
  std::mktime(&date);  // works out the day of the week from the date
  // The double remainder keeps the index within 0 to 6 even for a negative day: -1 becomes 6.
  const char* day = kDays[((date.tm_wday % 7) + 7) % 7];
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (const char* d = kDigits; *d; ++d) {
    std::string name = format("%08x.%s%c", stamp, day, *d);
    // The name is only looked up, not reserved, so the caller must create the file before asking
    // for another with the same stamp and day.
    if (!platform::fileExists(directory + name)) return name;
  }
  return std::nullopt;
}

bool appendFlowLine(const std::string& flowFile, const std::string& file) {
  std::error_code error;
  // Normalised by its text alone, so "a/../b" becomes "b" without asking the disk. flowLists
  // builds the same form, and the two must stay alike for its comparison to match.
  std::string absolute = std::filesystem::absolute(file, error).lexically_normal().string();
  if (error) return false;
  return appendFlowLines(flowFile, {"^" + absolute});
}

bool appendFlowLines(const std::string& flowFile, const std::vector<std::string>& lines) {
  platform::File flow = platform::File::openHost(flowFile, platform::FileMode::update);
  // Creation is tried only when no such file exists; one that exists but cannot be opened gives
  // false.
  if (!flow && !platform::fileExists(flowFile)) flow = platform::File::openHost(flowFile, platform::FileMode::createUpdate);
  if (!flow) return false;
  // A last line without its line end (written by another program) keeps its own line.
  const int64_t size = flow.size();
  // Starting as a line end means an empty file gets no blank first line.
  char last = '\n';
  if (size > 0 && !(flow.seek(size - 1) && flow.readExact(&last, 1))) return false;
  std::string text = last != '\n' ? "\n" : "";
  for (const std::string& line : lines) text += line + "\n";
  // Lines that cannot be written whole are cut back out: the mailer never reads half a path.
  bool ok = platform::writeRecordsAt(flow, size, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}) &&
            flow.sync();
  // close comes first so that it runs even after a failed write, and its own failure counts too.
  return flow.close() && ok;
}

std::vector<std::string> flowFileLines(const std::string& flowFile) {
  std::vector<std::string> lines;
  platform::File flow = platform::File::openHost(flowFile, platform::FileMode::read);
  if (!flow) return lines;
  std::string text;
  char block[4096];
  while (size_t got = flow.read(block, sizeof block)) text.append(block, got);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without its line end still counts as a line. Blank lines are kept as empty
    // strings: "a\r\n\nb" gives "a", "" and "b".
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool flowLists(const std::string& flowFile, const std::string& file) {
  std::error_code error;
  std::string absolute = std::filesystem::absolute(file, error).lexically_normal().string();
  for (std::string_view line : flowFileLines(flowFile)) {
    if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~')) line.remove_prefix(1);
    // An exact comparison, case included; a relative path in the flow file does not match.
    if (line == absolute) return true;
  }
  return false;
}

}  // namespace exchange
