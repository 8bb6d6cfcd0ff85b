#include "platform/charsets.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace platform {
namespace {

// The upper halves (0x80 to 0xFF) of CP850, as code points.
constexpr std::array<char16_t, 128> kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Code page 866: Cyrillic letters around the box-drawing block of code page 437.
char32_t cp866ToUnicode(uint8_t byte) {
  // The byte must be 0x80 or more, or the offset would be negative. 0x84 gives 0x0410 + 4 =
  // 0x0414.
  if (byte < 0xB0) return 0x0410 + (byte - 0x80);  // А..Я, а..п
  if (byte < 0xE0) return cp437ToUnicode(byte);    // the same box drawing
  if (byte < 0xF0) return 0x0440 + (byte - 0xE0);  // р..я
  static constexpr char16_t kTail[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                                         0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
  // Only 0xF0 to 0xFF get this far, so the index stays within 0 to 15.
  return kTail[byte - 0xF0];
}

// The character of a byte from 0x80 up in a one-byte charset other than CP437.
char32_t upperHalfCharacter(uint8_t byte, Charset charset) {
  switch (charset) {
    // Latin-1 bytes equal their code points, so no table is needed.
    case Charset::latin1: return byte;
    case Charset::cp850: return kCp850[byte - 0x80];
    default: return cp866ToUnicode(byte);
  }
}

constexpr char32_t kSmallIGrave = 0x00EC;

void appendCharacter(Cp437Text& out, char32_t character, TextUse use) {
  if (character < 0x80) {
    out.text.push_back(char(character));
    return;
  }
  // This comes before the table lookup, which would find 0x8D for the letter, and in a body that
  // byte ends a line softly.
  if (character == kSmallIGrave && use == TextUse::body) {
    out.text += kBodyIGrave;
    return;
  }
  auto byte = unicodeToCp437(character);
  const bool drawnByControl = byte && (*byte < 0x20 || *byte == 0x7F);
  if (byte && (use == TextUse::word || !drawnByControl)) {
    out.text.push_back(char(*byte));
    return;
  }
  out.text.push_back(kStandIn);
  ++out.standIns;
}

void appendUtf8Text(Cp437Text& out, std::string_view text, TextUse use) {
  while (!text.empty()) {
    Utf8Step step = decodeUtf8Step(text);
    if (step.status == Utf8Step::Status::ok) {
      appendCharacter(out, step.codePoint, use);
      text.remove_prefix(step.length);
    } else {
      out.text.push_back(kStandIn);
      ++out.standIns;
      text.remove_prefix(step.length ? step.length : text.size());
    }
  }
}

}  // namespace

Cp437Text toCp437(std::string_view text, Charset charset, TextUse use) {
  Cp437Text out;
  if (charset == Charset::cp437) {
    out.text = text;
    return out;
  }
  out.text.reserve(text.size());
  if (charset == Charset::utf8) {
    appendUtf8Text(out, text, use);
    return out;
  }
  for (char c : text) {
    const auto byte = uint8_t(c);
    // Without the CP850 exception 0x8D would be looked up as U+00EC and become two letters in a
    // body.
    if (byte < 0x80 || (charset == Charset::cp850 && c == kSoftLineBreak))
      out.text.push_back(c);
    else
      appendCharacter(out, upperHalfCharacter(byte, charset), use);
  }
  return out;
}

std::string toUserText(std::string_view cp437, Charset locale) {
  if (locale != Charset::utf8) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 4);
  for (char c : cp437) {
    if (uint8_t(c) < 0x80)
      out.push_back(c);
    else
      appendUtf8(out, cp437ToUnicode(uint8_t(c)));
  }
  return out;
}

bool validUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    Utf8Step step = decodeUtf8Step(bytes);
    if (step.status != Utf8Step::Status::ok) return false;
    bytes.remove_prefix(step.length);
  }
  return true;
}

Cp437Text userTextToCp437(std::string_view bytes, Charset locale, TextUse use) {
  // One invalid sequence anywhere sends the whole text down the byte path, so a file is not read
  // partly as UTF-8 and partly as CP437.
  if (locale == Charset::utf8 && validUtf8(bytes)) return toCp437(bytes, locale, use);
  Cp437Text out;
  out.text.reserve(bytes.size());
  for (char c : bytes) {
    if (c == kSoftLineBreak && use == TextUse::body)
      out.text += kBodyIGrave;
    else
      out.text.push_back(c);
  }
  return out;
}

}  // namespace platform
