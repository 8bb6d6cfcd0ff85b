// Control lines, the AREA line and the origin line of FidoNet message texts,
// and the addresses they carry.
//
// A control line starts a line with the byte 0x01 and a keyword ("MSGID: ",
// "INTL ", ...); lines end with CR, LF or the soft line break 0x8D. Echomail
// starts with the line "AREA:TAG" and ends with " * Origin: TEXT (ADDRESS)".
//
// Programs look for these lines by a few distinct rules, each a function here:
//   controlValue          the first control line with a keyword, at the start
//                         of any line of the text (the mail exchange);
//   leadingControlLines   the control lines of the block that starts a text,
//                         each in turn (the thread links);
//   textAfterFirst        the first occurrence of a keyword anywhere in the
//                         text, inside a line or not (the fetch's points and
//                         zones, the MSGID a reply answers);
//   originLineAddress     the address of the last " * Origin:" line;
//   lastParenthesisSender the sender named after the text's last "(".
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "msgbase/byte_words.h"
#include "msgbase/net_address.h"

namespace msgbase {

inline bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\x8D'; }

// The end of the line that goes on at `from`: its CR, LF or soft line break, or
// the end of the text. Sixteen bytes at a time where the processor compares
// them side by side, then eight at a time, and inline: the thread links look
// for line ends in every text of an area.
inline size_t lineEnd(std::string_view text, size_t at) {
  using namespace byte_words;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
#if defined(__SSE2__)
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                                    _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8(char(0x8D))));
    if (const int mask = _mm_movemask_epi8(found)) return at + size_t(std::countr_zero(unsigned(mask)));
  }
#endif
  const auto ends = [](uint64_t word) { return bytesOf(word, '\r') | bytesOf(word, '\n') | bytesOf(word, 0x8D); };
  for (; at + 8 <= text.size(); at += 8)
    if (const uint64_t found = ends(wordAt(bytes + at))) return at + firstMarkedByte(found);
  if (at >= text.size()) return text.size();
  const uint64_t found = ends(lastWordAt(bytes + at, text.size() - at, 0));
  return found ? at + firstMarkedByte(found) : text.size();
}

// The value of one line when it is a control line with `keyword`: what follows
// the keyword, without the blanks around it and the tabs after it.
inline std::optional<std::string_view> controlLineValue(std::string_view line, std::string_view keyword) {
  if (line.empty() || line[0] != '\x01' || line.substr(1, keyword.size()) != keyword) return std::nullopt;
  std::string_view value = line.substr(1 + keyword.size());
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return value;
}

// The first control line with `keyword` that starts a line of the text: where
// it starts (its 0x01) and ends (its line end, or the end of the text), and its
// value as controlLineValue gives it.
struct ControlLine {
  size_t start = 0;
  size_t end = 0;
  std::string_view value;
};
std::optional<ControlLine> findControlLine(std::string_view text, std::string_view keyword);

// The value of findControlLine.
std::optional<std::string_view> controlValue(std::string_view text, std::string_view keyword);

// Calls `line(std::string_view)` for each control line of the block at the
// start of the text, without its line end (a CR LF counts as one). True when a
// line that is not a control line follows the block, false when the text ends
// inside it, so that more of the text could hold more control lines.
template <typename EachLine>
bool leadingControlLines(std::string_view text, EachLine&& line) {
  size_t at = 0;
  while (at < text.size() && text[at] == '\x01') {
    const size_t end = lineEnd(text, at);
    line(text.substr(at, end - at));
    at = end + 1;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return at < text.size();
}

// The rest of the text after the first occurrence of `keyword`, wherever it
// stands; nothing without one.
std::optional<std::string_view> textAfterFirst(std::string_view text, std::string_view keyword);

// The value of the first "MSGID:" anywhere in the text: what follows it and
// one blank (or whatever byte stands there), up to the line end; nothing
// without "MSGID:".
std::optional<std::string_view> firstMsgidValue(std::string_view text);

// An echomail text's leading "AREA:TAG" line (a 0x01 before it is allowed), or
// nothing for netmail. `rest` is the text after that line.
struct AreaLine {
  std::string tag;  // upper case, blanks around it removed
  std::string_view rest;
};
std::optional<AreaLine> splitAreaLine(std::string_view text);

// "zone:net/node.point@domain" and its shorter forms ("net/node", "node",
// ".point" are taken relative to `base`, its point left out). Nothing when a
// part is missing, or a number has more than five digits or exceeds 32767.
std::optional<NetAddress> parseNetAddress(std::string_view text, const NetAddress& base = {});

// The address of the last " * Origin:" line's last parentheses, read by
// parseNetAddress.
std::optional<NetAddress> originLineAddress(std::string_view text);

// The sender named after the last "(" of the text, where the origin line ends.
// From the first digit or "@" after it:
//   a digit: zone there, net after the next ":", node after the next "/" (0 for
//     either when it is missing), point after a "." and domain after an "@"
//     before the next ")" (else 0 and empty);
//   "@" first: an Internet address, the text between the "(" and the next ")"
//     (or the end of the text).
// Nothing without a "(" or without a digit or "@" after it.
struct ParenthesisSender {
  AddressEntry address;                        // when no Internet address
  std::optional<std::string> internetAddress;  // an Internet origin
};
std::optional<ParenthesisSender> lastParenthesisSender(std::string_view text);

}  // namespace msgbase
