/*
 * Finds control lines, the area tag and sender addresses in a message text by scanning string
 * views. The views handed back point into the caller's text, which must outlive them. controlValue
 * rests on findControlLine and firstMsgidValue on textAfterFirst, while originLineAddress cuts out
 * the parentheses and leaves the numbers to parseNetAddress. That parser refuses a missing part,
 * whereas lastParenthesisSender leaves 0 for it. For a value, nullopt means not found and an empty
 * view means found but blank.
 */
#include "msgbase/control_lines.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/numbers.h"

namespace msgbase {

namespace {

constexpr auto npos = std::string_view::npos;

// An index at or past the end gives 0, so callers may pass the place after a final ":" or "/"
// unchecked.
int16_t numberAt(std::string_view text, size_t at) {
  return at < text.size() ? platform::leadingInt16(text.substr(at)) : 0;
}

// End of a search that stops at the next ")" or else at the end of the text.
size_t closingParenthesis(std::string_view text, size_t from) {
  size_t at = text.find(')', from);
  return at == npos ? text.size() : at;
}

}  // namespace

std::optional<ControlLine> findControlLine(std::string_view text, std::string_view keyword) {
  for (size_t at = text.find('\x01'); at != npos; at = text.find('\x01', at + 1)) {
    // A 0x01 at index 0 starts a line though no byte precedes it; testing `at` first keeps at - 1
    // from wrapping.
    if (at > 0 && !isLineEnd(text[at - 1])) continue;
    const size_t end = lineEnd(text, at);
    if (std::optional<std::string_view> value = controlLineValue(text.substr(at, end - at), keyword))
      return ControlLine{at, end, *value};
  }
  return std::nullopt;
}

std::optional<std::string_view> controlValue(std::string_view text, std::string_view keyword) {
  const std::optional<ControlLine> line = findControlLine(text, keyword);
  if (!line) return std::nullopt;
  return line->value;
}

std::optional<std::string_view> textAfterFirst(std::string_view text, std::string_view keyword) {
  const size_t at = text.find(keyword);
  if (at == npos) return std::nullopt;
  return text.substr(at + keyword.size());
}

std::optional<std::string_view> firstMsgidValue(std::string_view text) {
  std::optional<std::string_view> value = textAfterFirst(text, "MSGID:");
  if (!value) return std::nullopt;
  // A line that ends at the keyword has an empty value.
  if (!value->empty() && !isLineEnd(value->front())) value->remove_prefix(1);
  // In "MSGID:\rHello" the CR is still in front here, so the line end is at 0 and the value is
  // empty, not "Hello".
  return value->substr(0, lineEnd(*value, 0));
}

std::optional<AreaLine> splitAreaLine(std::string_view text) {
  const size_t at = !text.empty() && text[0] == '\x01' ? 1 : 0;
  if (text.substr(at, 5) != "AREA:") return std::nullopt;
  const size_t end = lineEnd(text, at);
  // The five letters matched hold no line end, so `end` is at least at + 5 and the length cannot
  // wrap.
  std::string_view tag = text.substr(at + 5, end - at - 5);
  while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
  while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  AreaLine line;
  line.tag = platform::upperAscii(tag);
  // Without a line end, end + 1 exceeds the size and substr would throw; the min leaves `rest`
  // empty instead.
  line.rest = text.substr(std::min(text.size(), end + 1));
  return line;
}

std::optional<NetAddress> parseNetAddress(std::string_view text, const NetAddress& base) {
  NetAddress a = base;
  a.point = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Takes at most six digits, so `value` stays within 999999 and cannot overflow; what exceeds
  // 32767 fails before it is narrowed.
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
  // What the first number means depends on the character after it: ":" makes it the zone, "/" the
  // net, anything else the node.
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

std::optional<NetAddress> originLineAddress(std::string_view text) {
  const size_t origin = text.rfind(" * Origin:");
  if (origin == npos) return std::nullopt;
  const size_t end = lineEnd(text, origin);
  // Searching back from the line end skips parentheses on later lines; an "(" found before
  // `origin` belongs to an earlier one.
  const size_t open = text.substr(0, end).rfind('(');
  if (open == npos || open < origin) return std::nullopt;
  return parseNetAddress(text.substr(open + 1, end - open - 1));
}

std::optional<ParenthesisSender> lastParenthesisSender(std::string_view text) {
  const size_t open = text.rfind('(');
  if (open == npos) return std::nullopt;
  const size_t at = text.find_first_of("0123456789@", open + 1);
  if (at == npos) return std::nullopt;
  ParenthesisSender sender;
  if (text[at] == '@') {
    const size_t close = closingParenthesis(text, open + 1);
    sender.internetAddress = std::string(text.substr(open + 1, close - open - 1));
    return sender;
  }
  NetAddress& from = sender.address.address;
  from.zone = numberAt(text, at);
  size_t p = at;
  if (size_t colon = text.find(':', p); colon != npos) {
    from.net = numberAt(text, colon + 1);
    p = colon + 1;
  }
  if (size_t slash = text.find('/', p); slash != npos) {
    from.node = numberAt(text, slash + 1);
    p = slash + 1;
  }
  const size_t close = closingParenthesis(text, p);
  // npos is greater than `close`, so one comparison rejects both a missing "." and one after the
  // ")", as in "(2:332/100).5".
  if (size_t dot = text.find('.', p); dot < close) from.point = numberAt(text, dot + 1);
  if (size_t domain = text.find('@', p); domain < close)
    sender.address.domain.assign(text.substr(domain + 1, close - domain - 1));
  return sender;
}

}  // namespace msgbase
