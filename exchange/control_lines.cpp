/*
 * Finds control lines, the area line and the origin line in a message text, and reads and writes
 * the addresses in them. The searches share lineEnd, so they agree on where a line stops.
 * originAddress passes what it finds to parseAddress, which reads from the left and ignores
 * whatever follows the address. The string views returned point into the caller's text, which must
 * outlive them.
 */
#include "exchange/control_lines.h"

#include "platform/ascii_case.h"
#include "platform/format.h"

namespace exchange {
namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\x8D'; }

size_t lineEnd(std::string_view text, size_t from) {
  while (from < text.size() && !isLineEnd(text[from])) ++from;
  return from;
}

bool isControlLine(std::string_view line, std::string_view keyword) {
  // The size test comes first, so that line[0] exists and the keyword fits: "MSGID:" needs a line
  // of at least 7 bytes.
  return line.size() > keyword.size() && line[0] == '\x01' && line.substr(1, keyword.size()) == keyword;
}

}  // namespace

std::optional<std::string_view> controlValue(std::string_view text, std::string_view keyword) {
  for (size_t at = text.find('\x01'); at != std::string_view::npos; at = text.find('\x01', at + 1)) {
    // A 0x01 in the middle of a line starts no control line.
    if (at > 0 && !isLineEnd(text[at - 1])) continue;
    size_t end = lineEnd(text, at);
    std::string_view line = text.substr(at, end - at);
    if (!isControlLine(line, keyword)) continue;
    std::string_view v = line.substr(1 + keyword.size());
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
  }
  return std::nullopt;
}

std::optional<AreaLine> splitAreaLine(std::string_view text) {
  size_t at = !text.empty() && text[0] == '\x01' ? 1 : 0;
  if (text.substr(at, 5) != "AREA:") return std::nullopt;
  size_t end = lineEnd(text, at);
  std::string_view tag = text.substr(at + 5, end - at - 5);
  while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
  while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  AreaLine line;
  line.tag = platform::upperAscii(tag);
  // The line end itself is skipped. When the text stops without one, end + 1 would lie past its
  // size and substr would throw, hence the limit.
  line.rest = text.substr(std::min(text.size(), end + 1));
  return line;
}

std::optional<msgbase::NetAddress> parseAddress(std::string_view text, const msgbase::NetAddress& base) {
  msgbase::NetAddress a = base;
  // The point is not inherited: "5" against 2:332/100.7 gives 2:332/5, not 2:332/5.7.
  a.point = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Reads digits at i and moves past them. Six digits at most keep the value small enough for
  // long; no digits, or a value above 32767 such as 40000, is refused because it would not fit
  // int16_t.
  auto number = [&](int16_t& out) {
    size_t start = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6) value = value * 10 + (text[i++] - '0');
    if (i == start || value > 32767) return false;
    out = int16_t(value);
    return true;
  };
  int16_t first = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!number(a.point)) return std::nullopt;
    return a;
  }
  if (!number(first)) return std::nullopt;
  if (i < text.size() && text[i] == ':') {
    ++i;
    a.zone = first;
    if (!number(a.net)) return std::nullopt;
    if (i >= text.size() || text[i] != '/') return std::nullopt;
    ++i;
    if (!number(a.node)) return std::nullopt;
  } else if (i < text.size() && text[i] == '/') {
    ++i;
    a.net = first;
    if (!number(a.node)) return std::nullopt;
  } else {
    a.node = first;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!number(a.point)) return std::nullopt;
  }
  return a;
}

std::optional<msgbase::NetAddress> originAddress(std::string_view text) {
  size_t origin = text.rfind(" * Origin:");
  if (origin == std::string_view::npos) return std::nullopt;
  size_t end = lineEnd(text, origin);
  // The last parenthesis on the line counts, so one inside the origin's own words does no harm.
  // One found before the origin line belongs to other text and is refused below.
  size_t open = text.substr(0, end).rfind('(');
  if (open == std::string_view::npos || open < origin) return std::nullopt;
  return parseAddress(text.substr(open + 1, end - open - 1));
}

std::string addressText(const msgbase::NetAddress& a) {
  if (a.point == 0) return platform::format("%d:%d/%d", a.zone, a.net, a.node);
  return platform::format("%d:%d/%d.%d", a.zone, a.net, a.node, a.point);
}

}  // namespace exchange
