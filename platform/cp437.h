// The PC code page 437, the one character set of every text the system keeps.
//
// Each of the 256 byte values stands for one glyph of the PC screen font,
// control bytes included (0x01 is a smiley, 0x1B an arrow, 0x7F a house), so no
// byte of a text can reach the terminal as a control character. Screen cells
// hold the Unicode code point of the glyph; this table goes both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code point shown for a CP437 byte. Byte 0 shows as a blank, as on the PC.
char32_t cp437ToUnicode(std::uint8_t byte);

// The CP437 byte whose glyph is `codePoint`, if the code page has one. ASCII
// maps to itself; a few look-alikes typed on modern keyboards (Greek small beta
// for the sharp s, the micro sign) map to the glyph the PC shows for them.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point (invalid ones become U+FFFD).
void appendUtf8(std::string& out, char32_t codePoint);

// A CP437 text as UTF-8, every byte as its glyph.
std::string cp437ToUtf8(std::string_view bytes);

// One UTF-8 character at the start of `bytes`.
struct Utf8Step {
  enum class Status { ok, incomplete, invalid };
  Status status;
  std::size_t length;    // bytes taken (at least 1 unless incomplete)
  char32_t codePoint;    // when ok
};
Utf8Step decodeUtf8Step(std::string_view bytes);

}  // namespace platform
