/*
 * Maps bytes to Unicode code points and back, and code points to and from UTF-8. One table indexed
 * by byte serves both directions: byte to glyph reads it directly, while glyph to byte searches a
 * sorted list built from it on first use. Printable ASCII skips both, since byte and code point
 * are equal there. The string conversion sends each byte through the table and then the UTF-8
 * encoder; the decoder takes one character off the front of its input and leaves advancing to the
 * caller.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The position is the byte value, so an entry may be replaced but never inserted or dropped. The
// zeros for 0x20-0x7E are never read: both users of the table step around that range, and a new
// one must do so too.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00-0x1F: the PC's glyphs for the control bytes.
    U' ', 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7E are ASCII, filled below; 0x7F is the house.
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2302,
    // 0x80-0xFF
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

// Code points of the glyphs 0x00-0x1F and 0x7F-0xFF, sorted, with the
// look-alikes that keyboards produce for the same glyphs.
const std::vector<ReverseEntry>& reverseTable() {
  // Built once, on the first call, and constant from then on; the language makes that first
  // initialisation safe against concurrent callers.
  static const auto table = [] {
    std::vector<ReverseEntry> entries;
    // Byte 0 gets no entry because it shares the blank with 0x20, and a space must map back to
    // 0x20.
    for (int byte = 1; byte < 256; ++byte) {
      if (byte >= 0x20 && byte < 0x7F) continue;
      entries.emplace_back(kGlyphs[byte], static_cast<std::uint8_t>(byte));
    }
    entries.emplace_back(0x03B2, 0xE1);  // Greek beta, drawn like the sharp s
    entries.emplace_back(0x2211, 0xE4);  // n-ary sum, drawn like capital sigma
    entries.emplace_back(0x2126, 0xEA);  // ohm sign, drawn like capital omega
    entries.emplace_back(0x2205, 0xED);  // empty set, drawn like small phi
    // Pairs order by code point first, which the binary search in unicodeToCp437() depends on.
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  return table;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) {
  // 0x7F is left to the table, which shows it as the house.
  if (byte >= 0x20 && byte < 0x7F) return byte;
  return kGlyphs[byte];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
  // Control code points such as U+000A, and U+007F, fall through to the search and find nothing,
  // because the list holds glyphs and not control codes.
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  const auto& table = reverseTable();
  // Byte 0 is the lowest second member, so the search stops at the first entry for the code point,
  // or at the next higher one. U+20AC stops at U+2126 and is refused by the comparison below.
  auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{codePoint, 0});
  if (it != table.end() && it->first == codePoint) return it->second;
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
  // Replaced before the length is chosen, so a bad value takes the three-byte branch and comes out
  // as EF BF BD.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00EC gives 0xC0 | 3 and 0x80 | 0x2C, the bytes C3 AC.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // Only a lower bound: glyphs outside ASCII take two or three bytes each.
  out.reserve(bytes.size());
  for (unsigned char b : bytes) appendUtf8(out, cp437ToUnicode(b));
  return out;
}

Utf8Step decodeUtf8Step(std::string_view bytes) {
  using Status = Utf8Step::Status;
  // Incomplete comes with length 0, so a caller has to supply more bytes instead of advancing by
  // the length.
  if (bytes.empty()) return {Status::incomplete, 0, 0};
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Status::ok, 1, lead};
  // 0x80-0xBF can only continue a character, 0xC0 and 0xC1 could only start overlong forms, and
  // leads from 0xF5 up would pass U+10FFFF.
  if (lead < 0xC2 || lead > 0xF4) return {Status::invalid, 1, 0};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // Keeps the payload bits of the lead: the mask is 0x1F for two bytes, 0x0F for three and 0x07
  // for four.
  char32_t c = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Status::incomplete, 0, 0};
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    // Only the bytes before the offending one are taken, so that one is decoded afresh: E2 41
    // gives invalid with length 1, and the next step reads 'A'.
    if ((b & 0xC0) != 0x80) return {Status::invalid, i, 0};
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past the last code point.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80 decodes to 0, below the 0x800 that three bytes must reach, and F4 90 80 80 to
  // 0x110000; both are refused whole.
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return {Status::invalid, length, 0};
  return {Status::ok, length, c};
}

}  // namespace platform
