#include "msgbase/message_writer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

#include "msgbase/area_address.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/message_index.h"
#include "msgbase/pack.h"
#include "msgbase/pointers.h"
#include "platform/dos_path.h"
#include "platform/format.h"

namespace msgbase {

using platform::File;
using platform::FileMode;
using platform::format;

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Longest header texts the format holds (their fields end with a zero).
constexpr size_t kStoredNameMax = 35;
constexpr size_t kStoredSubjectMax = 71;
// An origin line longer than this is not kept whole by the systems it passes.
constexpr size_t kOriginLineMax = 79;

// "%s is too long ...": the body with the lines that the writer adds does not
// fit in what the fetch gives back, so nothing is stored.
[[noreturn]] void refuseTooLong(Base& base, const std::string& textFile) {
  fatalError(base, format("%s is too long: a message holds at most %zu characters, control lines, tearline "
                          "and origin line included",
                          textFile.c_str(), kMaxUnpackedText));
}

// The body as stored: LF after a CR is dropped, any other LF is a line end like
// a CR (files written on this system end their lines with LF alone), a zero
// byte (which would end the stored text early) is dropped, and a final
// end-of-file mark 0x1A becomes a CR, else a CR is appended.
std::string readBody(Base& base, const std::string& textFile) {
  File in = File::open(textFile, FileMode::read);
  if (!in) fatalError(base, "Unable to open input file");
  std::string body;
  try {
    body.reserve(kTextBufferSize);
  } catch (const std::bad_alloc&) {
    fatalError(base, "Not enought memory");
  }
  std::array<char, 8192> chunk;
  bool afterCr = false;
  while (size_t got = in.read(chunk.data(), chunk.size())) {
    for (size_t i = 0; i < got; ++i) {
      char c = chunk[i];
      if (c == '\0') continue;
      if (c == '\n') {
        if (!afterCr) body.push_back('\r');
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      body.push_back(c);
    }
    if (body.size() > kMaxUnpackedText) refuseTooLong(base, textFile);
  }
  if (!body.empty() && body.back() == '\x1A')
    body.back() = '\r';
  else
    body.push_back('\r');
  return body;
}

// A header text as stored: up to a zero byte, without LF, at most `max` characters.
std::string headerText(std::string_view text, size_t max) {
  std::string stored;
  for (char c : text.substr(0, text.find('\0')))
    if (c != '\n' && stored.size() < max) stored.push_back(c);
  return stored;
}

std::string dateText(const std::tm& t) {
  return format("%02d %3s %02d  %02d:%02d:%02d", t.tm_mday, kMonths[(t.tm_mon % 12 + 12) % 12],
                (t.tm_year + 1900) % 100, t.tm_hour, t.tm_min, t.tm_sec);
}

// Text written straight into the packed stream: bytes below 0x80 stand for
// themselves there, and the others take the two-byte escape, so the text reads
// back unchanged. Returns the number of characters it unpacks to.
size_t appendUnpacked(std::string& out, std::string_view text) {
  size_t characters = 0;
  for (char c : text) {
    auto byte = uint8_t(c);
    if (byte == 0) continue;
    if (byte >= 0x80) {
      out.push_back(char(0x80));
      out.push_back(char(byte - 127));
    } else {
      out.push_back(c);
    }
    ++characters;
  }
  return characters;
}

std::string tearline(const Base& base, const std::string& programText) {
  if (!programText.empty()) return "--- " + programText + "\r";
  std::string line = format("--- Quorvex %d.%02d", kLibraryVersionMajor, kLibraryVersionMinor);
  if (!base.node.tearline.empty()) line += " " + base.node.tearline.str();
  return line + "\r";
}

// " * Origin: TEXT (ZONE:NET/NODE.POINT@DOMAIN)" with CR. The domain goes only
// where the line stays short; without it, an origin text that would make the
// line longer than 79 characters is cut so that the address, which readers
// take the sender's address from, stays whole.
std::string originLine(const Base& base, int originIndex, const AddressEntry& aka) {
  std::string origin = base.origins.entries[size_t(originIndex)].str();
  const NetAddress& a = aka.address;
  std::string address = format(" (%d:%d/%d.%d", a.zone, a.net, a.node, a.point);
  std::string start = " * Origin: " + origin + address;
  std::string domain = aka.domain.str();
  if (start.size() + domain.size() < 77) return start + "@" + domain + ")\r";
  if (start.size() + 1 > kOriginLineMax) {
    origin.resize(origin.size() - (start.size() + 1 - kOriginLineMax));
    while (!origin.empty() && origin.back() == ' ') origin.pop_back();
    start = " * Origin: " + origin + address;
  }
  return start + ")\r";
}

// The netmail control lines: INTL when the zones differ, TOPT and FMPT for points.
std::string netmailControlLines(const NetAddress& to, const NetAddress& from) {
  std::string lines;
  if (from.zone != to.zone)
    lines += format("\x01INTL %d:%d/%d %d:%d/%d\r", to.zone, to.net, to.node, from.zone, from.net, from.node);
  if (to.point != 0) lines += format("\x01TOPT %d\r", to.point);
  if (from.point != 0) lines += format("\x01" "FMPT %d\r", from.point);
  return lines;
}

// One of the area's two files. Its name is resolved once for the whole write,
// so the directory is not searched again for each step.
struct AreaFile {
  AreaFile(Base& base, const std::string& dosName) : name(dosName), host(platform::hostPath(dosName)) {
    // An existing file that cannot be opened is never created anew: that would empty it.
    if (!platform::fileExists(host)) return;
    file = File::openHost(host, FileMode::update);
    if (!file) fatalError(base, format("I cannot open nor create %s", name.c_str()));
  }
  // Creates the file once the message is known to go in.
  void createIfMissing(Base& base) {
    if (!file) file = File::openHost(host, FileMode::createUpdate);
    if (!file) fatalError(base, format("I cannot open nor create %s", name.c_str()));
  }
  std::string name, host;
  File file;
};

// Where the new record goes: over the two zero bytes that close the text file,
// or at its very end when it does not end with them (a damaged or foreign file
// keeps every byte of its last record).
int64_t newRecordOffset(File& text) {
  int64_t size = text ? text.size() : 0;
  if (size < 2) return size;
  std::array<uint8_t, 2> tail{};
  if (text.seek(size - 2) && text.readExact(tail.data(), tail.size()) && tail[0] == 0 && tail[1] == 0)
    return size - 2;
  return size;
}

}  // namespace

bool hasOriginLine(std::string_view text) {
  constexpr std::string_view kOrigin = " * Origin:";
  for (size_t at = text.find(kOrigin, 1); at != std::string_view::npos; at = text.find(kOrigin, at + 1)) {
    char before = text[at - 1];
    if (before == '\r' || before == '\n' || before == '\x8D') return true;
  }
  return false;
}

int writeMessage(Base& base, const MessageToWrite& message, int slot) {
  const int area = message.area;
  requireArea(base, area);
  std::string body = readBody(base, message.textFile);

  const AreaRecord& record = areaRecord(base, area);
  const bool netmail = record.isNetmail();
  const bool echomail = record.isEchomail();
  const int originIndex = record.originIndex;
  const AddressEntry aka = areaAka(base, area);

  MessageHeader header;
  header.method = kMethodPacked;
  header.origNode = aka.address.node;
  header.origNet = aka.address.net;
  header.attributes = uint16_t(message.attributes | kAttrLocal);
  std::string toName = message.toName;
  std::string controlLines;  // written as they stand, before the packed body
  size_t controlCharacters = 0;
  if (netmail) {
    NetAddress to = message.destination;
    if (!message.internetAddress.empty()) {
      to = {base.node.gatewayOut[0], base.node.gatewayOut[1], base.node.gatewayOut[2], 0};
      toName = "UUCP";
    }
    header.destNode = to.node;
    header.destNet = to.net;
    header.destPoint = to.point;
    controlCharacters += appendUnpacked(controlLines, netmailControlLines(to, aka.address));
  }
  if (!message.internetAddress.empty())
    controlCharacters += appendUnpacked(controlLines, "To: " + message.internetAddress + "\r\n\r");
  if (echomail && !hasOriginLine(body)) {
    body += tearline(base, message.programText);
    body += originLine(base, originIndex, aka);
  }
  // The soft line break 0x8D is stored but vanishes when the text is read.
  size_t characters = controlCharacters + body.size() - size_t(std::count(body.begin(), body.end(), '\x8D'));
  if (characters > kMaxUnpackedText) refuseTooLong(base, message.textFile);

  AreaFile indexFile(base, indexFileName(base, area));
  AreaFile textFile(base, textFileName(base, area));
  File& index = indexFile.file;
  File& text = textFile.file;
  const int count = index ? int(std::min<int64_t>(index.size() / int64_t(kIndexRecordSize), INT32_MAX)) : 0;
  int number = slot;
  if (slot == -1) {
    if (count >= kMaxMessagesPerArea)
      fatalError(base, format("area %d is full: an area holds at most %d messages", area, kMaxMessagesPerArea));
    number = count;  // a partial record at the end of a damaged index is overwritten
  } else if (slot < 0) {
    fatalError(base, "the message doesn't exist");
  } else if (slot >= count) {
    fatalError(base, "I can't find the message");
  }
  const int64_t offset = newRecordOffset(text);
  if (offset > std::numeric_limits<int32_t>::max())
    fatalError(base, format("%s is too large to take another message", textFile.name.c_str()));
  indexFile.createIfMissing(base);
  textFile.createIfMissing(base);

  if (!message.quiet) std::fprintf(base.out, "Saving %s as message #%d\n", message.textFile.c_str(), number);

  const std::string storedTo = headerText(toName, kStoredNameMax);
  std::string bytes(kMessageHeaderSize, '\0');
  header.store(reinterpret_cast<uint8_t*>(bytes.data()));
  for (const std::string& field : {dateText(base.now()), storedTo, headerText(message.fromName, kStoredNameMax),
                                   headerText(message.subject, kStoredSubjectMax)}) {
    bytes += field;
    bytes += '\0';
  }
  bytes += controlLines;
  packText(body, bytes);
  bytes.append(2, '\0');  // the two zero bytes that close the text file
  if (!text.seek(offset) || !text.write(bytes.data(), bytes.size()) || !text.close())
    fatalError(base, format("I cannot write %s", textFile.name.c_str()));

  IndexRecord entry;
  entry.textOffset = int32_t(offset);
  entry.status = kStatusStored;
  std::array<uint8_t, kIndexRecordSize> entryBytes;
  entry.store(entryBytes.data());
  if (!index.seek(int64_t(number) * int64_t(kIndexRecordSize)) || !index.write(entryBytes.data(), entryBytes.size()) ||
      !index.close())
    fatalError(base, format("I cannot write %s", indexFile.name.c_str()));

  appendDestPtr(base, storedTo, area, number);
  return number;
}

int postMessage(Base& base, const MessageToWrite& message) { return writeMessage(base, message, -1); }

}  // namespace msgbase
