#include "msgbase/outgoing_message.h"

#include <algorithm>
#include <array>
#include <new>

#include "msgbase/area_address.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/message_date.h"
#include "msgbase/pack.h"
#include "platform/charsets.h"
#include "platform/format.h"

namespace msgbase {

using platform::format;

namespace {

// The most bytes a text file read as UTF-8 may have: a text of the longest
// length in characters of four bytes each, with CR LF line ends.
constexpr size_t kLongestUtf8File = 5 * kTextBufferSize;

// An origin line longer than this is not kept whole by the systems it passes.
constexpr size_t kOriginLineMax = 79;

// "%s is too long ...": the body with the lines that the writer adds does not
// fit in what the fetch gives back, so nothing is stored.
Refusal tooLong(const std::string& textFile) {
  return refusal(Status::textTooLong,
                 format("%s is too long: a message holds at most %zu characters, control lines, tearline "
                        "and origin line included",
                        textFile.c_str(), kMaxUnpackedText));
}

// The line-end conversion of a body, fed in pieces.
struct BodyConversion {
  std::string body;
  bool afterCr = false;

  void add(std::string_view piece) {
    for (char c : piece) {
      if (c == '\0') continue;
      if (c == platform::kSoftLineBreak) {
        // In a text file it is the letter of the code page, which packing
        // would drop as the soft line break.
        body += platform::kBodyIGrave;
        afterCr = false;
        continue;
      }
      if (c == '\n') {
        if (!afterCr) body.push_back('\r');
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      body.push_back(c);
    }
  }
  std::string finish() {
    if (!body.empty() && body.back() == '\x1A')
      body.back() = '\r';
    else
      body.push_back('\r');
    return std::move(body);
  }
};

std::string dateText(const std::tm& t) {
  return format("%02d %3s %02d  %02d:%02d:%02d", t.tm_mday, kMonthAbbreviations[(t.tm_mon % 12 + 12) % 12],
                (t.tm_year + 1900) % 100, t.tm_hour, t.tm_min, t.tm_sec);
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
  std::string address = " (" + formatAddress(aka.address);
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
    lines += "\x01INTL " + formatNodeAddress(to) + " " + formatNodeAddress(from) + "\r";
  if (to.point != 0) lines += format("\x01TOPT %d\r", to.point);
  if (from.point != 0) lines += format("\x01" "FMPT %d\r", from.point);
  return lines;
}

// The characters that lines stored as they stand read back as: all but zero bytes.
size_t leadingLength(std::string_view lines) { return lines.size() - size_t(std::count(lines.begin(), lines.end(), '\0')); }

// The characters a packed body reads back as: the soft line break 0x8D is
// stored but vanishes when the text is read.
size_t bodyLength(std::string_view body) { return body.size() - size_t(std::count(body.begin(), body.end(), '\x8D')); }

}  // namespace

bool hasOriginLine(std::string_view text) {
  constexpr std::string_view kOrigin = " * Origin:";
  for (size_t at = text.find(kOrigin, 1); at != std::string_view::npos; at = text.find(kOrigin, at + 1)) {
    char before = text[at - 1];
    if (before == '\r' || before == '\n' || before == '\x8D') return true;
  }
  return false;
}

Result<std::string> readOutgoingBody(Base& base, const std::string& textFile, platform::Charset locale,
                                     size_t* standIns) {
  platform::File in = platform::File::open(textFile, platform::FileMode::read);
  if (!in) return refusal(Status::unreadableInput, "Unable to open input file");
  BodyConversion conversion;
  whileMemoryLasts(base, [&] { conversion.body.reserve(kTextBufferSize); });
  std::array<char, 8192> chunk;
  // The file is read in chunks straight from the system, to the first that
  // comes up short: its end.
  int64_t position = 0;
  bool atEnd = false;
  const auto nextChunk = [&]() -> std::string_view {
    if (atEnd) return {};
    const size_t got = in.readAt(position, chunk.data(), chunk.size());
    position += int64_t(got);
    atEnd = got < chunk.size();
    return {chunk.data(), got};
  };
  if (locale != platform::Charset::utf8) {
    for (std::string_view got = nextChunk(); !got.empty(); got = nextChunk()) {
      conversion.add(got);
      if (conversion.body.size() > kMaxUnpackedText) return tooLong(textFile);
    }
  } else {
    // Whether the file is UTF-8 is known only at its end: it is read whole,
    // as far as a longest text could reach in it.
    std::string raw;
    for (std::string_view got = nextChunk(); !got.empty(); got = nextChunk()) {
      raw.append(got);
      if (raw.size() > kLongestUtf8File) return tooLong(textFile);
    }
    if (platform::validUtf8(raw)) {
      platform::Cp437Text text = platform::toCp437(raw, platform::Charset::utf8, platform::TextUse::body);
      if (standIns) *standIns = text.standIns;
      raw = std::move(text.text);
    }
    conversion.add(raw);
    if (conversion.body.size() > kMaxUnpackedText) return tooLong(textFile);
  }
  // A body cut short by a failing read must not be stored as if it were whole.
  if (in.readFailed()) return refusal(Status::unreadableInput, "Unable to read input file");
  return conversion.finish();
}

std::string outgoingBody(std::string_view text) {
  BodyConversion conversion;
  conversion.add(text);
  return conversion.finish();
}

Result<CompleteMessage> buildOutgoingMessage(Base& base, const MessageToWrite& message, std::string body) {
  const int area = message.area;
  if (Outcome exists = checkArea(base, area); !exists) return exists.refusal();
  const AreaRecord record = areaRecord(base, area);
  const AddressEntry aka = areaAka(base, area);

  CompleteMessage complete;
  MessageHeader& header = complete.header;
  header.origNode = aka.address.node;
  header.origNet = aka.address.net;
  header.attributes = uint16_t(message.attributes | kAttrLocal);
  complete.toName = message.toName;
  if (record.isNetmail()) {
    NetAddress to = message.destination;
    if (!message.internetAddress.empty()) {
      to = {base.node.gatewayOut[0], base.node.gatewayOut[1], base.node.gatewayOut[2], 0};
      complete.toName = "UUCP";
    }
    header.destNode = to.node;
    header.destNet = to.net;
    header.destPoint = to.point;
    complete.leadingLines += netmailControlLines(to, aka.address);
  }
  if (!message.internetAddress.empty()) complete.leadingLines += "To: " + message.internetAddress + "\r\n\r";
  if (record.isEchomail() && !hasOriginLine(body)) {
    body += tearline(base, message.programText);
    body += originLine(base, record.originIndex, aka);
  }
  if (leadingLength(complete.leadingLines) + bodyLength(body) > kMaxUnpackedText)
    return tooLong(message.textFile);
  complete.date = dateText(base.now());
  complete.fromName = message.fromName;
  complete.subject = message.subject;
  complete.text = std::move(body);
  return complete;
}

}  // namespace msgbase
