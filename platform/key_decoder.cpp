#include "platform/key_decoder.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kLongestSequence = 32;

// The DOS scan codes of one key: alone (or with Shift, where DOS gives the
// same code), with Shift, with Ctrl, with Alt.
struct ScanForms {
  std::uint8_t plain, shift, ctrl, alt;
};

enum KeyName {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp, kPageDown, kBackTab,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kKeyCount
};

constexpr std::array<ScanForms, kKeyCount> kScanForms = {{
    {72, 72, 141, 152},    // Up
    {80, 80, 145, 160},    // Down
    {77, 77, 116, 157},    // Right
    {75, 75, 115, 155},    // Left
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {82, 82, 146, 162},    // Insert
    {83, 83, 147, 163},    // Delete
    {73, 73, 132, 153},    // PgUp
    {81, 81, 118, 161},    // PgDn
    {15, 15, 15, 15},      // Shift-Tab
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
}};

// "ESC [ number final" and "ESC O final" sequences; number 0 stands for none.
struct SequenceKey {
  char final;
  int number;
  KeyName key;
};

constexpr SequenceKey kCsiKeys[] = {
    {'A', 0, kUp},      {'B', 0, kDown},    {'C', 0, kRight},   {'D', 0, kLeft},
    {'H', 0, kHome},    {'F', 0, kEnd},     {'Z', 0, kBackTab}, {'P', 0, kF1},
    {'Q', 0, kF2},      {'R', 0, kF3},      {'S', 0, kF4},      {'~', 1, kHome},
    {'~', 2, kInsert},  {'~', 3, kDelete},  {'~', 4, kEnd},     {'~', 5, kPageUp},
    {'~', 6, kPageDown}, {'~', 7, kHome},   {'~', 8, kEnd},     {'~', 11, kF1},
    {'~', 12, kF2},     {'~', 13, kF3},     {'~', 14, kF4},     {'~', 15, kF5},
    {'~', 17, kF6},     {'~', 18, kF7},     {'~', 19, kF8},     {'~', 20, kF9},
    {'~', 21, kF10},    {'~', 23, kF11},    {'~', 24, kF12},
};

constexpr SequenceKey kSs3Keys[] = {
    {'A', 0, kUp}, {'B', 0, kDown}, {'C', 0, kRight}, {'D', 0, kLeft}, {'H', 0, kHome},
    {'F', 0, kEnd}, {'P', 0, kF1},  {'Q', 0, kF2},    {'R', 0, kF3},   {'S', 0, kF4},
};

// The Linux console's "ESC [ [ letter" for F1 to F5.
constexpr SequenceKey kLinuxConsoleKeys[] = {
    {'A', 0, kF1}, {'B', 0, kF2}, {'C', 0, kF3}, {'D', 0, kF4}, {'E', 0, kF5},
};

InputEvent refused() { return InputEvent::extended(keys::scan::none); }

// The xterm modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl); Ctrl wins over
// Alt, Alt over Shift, as a DOS keyboard has one code per key.
InputEvent scanEvent(KeyName key, int modifier) {
  const ScanForms& forms = kScanForms[key];
  int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return InputEvent::extended(forms.ctrl);
  if (bits & 2) return InputEvent::extended(forms.alt);
  if (bits & 1) return InputEvent::extended(forms.shift);
  return InputEvent::extended(forms.plain);
}

template <size_t N>
std::optional<InputEvent> lookUp(const SequenceKey (&table)[N], char final, int number,
                                 int modifier) {
  for (const SequenceKey& entry : table) {
    if (entry.final == final && entry.number == number) return scanEvent(entry.key, modifier);
  }
  return std::nullopt;
}

MouseReport cellReport(int column, int row, unsigned buttons) {
  return {8 * (column > 0 ? column - 1 : 0), 8 * (row > 0 ? row - 1 : 0), buttons};
}

// xterm's button number (0 left, 1 middle, 2 right) as a DOS driver bit.
unsigned buttonBit(int xtermButton) {
  static constexpr unsigned kBits[] = {mouse_buttons::left, mouse_buttons::middle,
                                       mouse_buttons::right};
  return xtermButton >= 0 && xtermButton < 3 ? kBits[xtermButton] : 0;
}

// Applies one report; nothing for the wheel.
std::optional<InputEvent> mouseEvent(int code, int column, int row, bool released,
                                     unsigned& buttons) {
  if (code & 64) return std::nullopt;  // wheel (and the rarer extra buttons)
  int button = code & 3;
  bool motion = (code & 32) != 0;
  if (released) {
    buttons &= ~buttonBit(button);
  } else if (button == 3 && !motion) {
    buttons = 0;  // the classic report's release, which does not say which button
  } else if (!motion) {
    buttons |= buttonBit(button);
  }
  return InputEvent::pointer(cellReport(column, row, buttons));
}

struct CsiParts {
  std::size_t length = 0;  // 0: incomplete
  char privateMark = 0;    // '<', '?', ... right after "ESC ["
  int params[4] = {0, 0, 0, 0};
  int paramCount = 0;
  char final = 0;
  bool malformed = false;
};

// Splits "ESC [ [mark] params final" starting at bytes[0] == ESC.
CsiParts splitCsi(std::string_view bytes) {
  CsiParts parts;
  std::size_t i = 2;
  if (i < bytes.size() && (bytes[i] == '<' || bytes[i] == '?' || bytes[i] == '>' || bytes[i] == '=')) {
    parts.privateMark = bytes[i++];
  }
  bool inNumber = false;
  for (; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (!inNumber) {
        if (parts.paramCount < 4) ++parts.paramCount;
        inNumber = true;
      }
      int& p = parts.params[parts.paramCount - 1];
      if (p < 100000) p = p * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      if (!inNumber && parts.paramCount < 4) ++parts.paramCount;  // an empty parameter
      inNumber = false;
    } else if (c >= 0x40 && c <= 0x7E) {
      parts.final = static_cast<char>(c);
      parts.length = i + 1;
      return parts;
    } else if (c >= 0x20 && c <= 0x2F) {
      // intermediate bytes: allowed, not used
    } else {
      parts.malformed = true;  // a control byte or a non-ASCII byte cuts the sequence
      parts.length = i;
      return parts;
    }
  }
  if (bytes.size() > kLongestSequence) {
    parts.malformed = true;
    parts.length = bytes.size();
  }
  return parts;
}

DecodedInput decodeCsi(std::string_view bytes, bool moreMayFollow, unsigned& buttons) {
  // The classic mouse report: ESC [ M and three bytes of button, column, row + 32.
  if (bytes.size() >= 3 && bytes[2] == 'M') {
    if (bytes.size() < 6) return {moreMayFollow ? 0u : bytes.size(), std::nullopt};
    auto at = [&](int i) { return static_cast<unsigned char>(bytes[i]) - 32; };
    return {6, mouseEvent(at(3), at(4), at(5), false, buttons)};
  }
  // The Linux console's function keys: ESC [ [ letter.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) return {moreMayFollow ? 0u : 3u, refused()};
    auto event = lookUp(kLinuxConsoleKeys, bytes[3], 0, 1);
    return {4, event ? event : refused()};
  }
  CsiParts parts = splitCsi(bytes);
  if (parts.length == 0) {
    if (moreMayFollow) return {0, std::nullopt};
    return {bytes.size(), refused()};
  }
  if (parts.malformed) return {parts.length, refused()};
  if (parts.privateMark == '<' && (parts.final == 'M' || parts.final == 'm')) {
    return {parts.length,
            mouseEvent(parts.params[0], parts.params[1], parts.params[2], parts.final == 'm', buttons)};
  }
  if (parts.privateMark != 0) return {parts.length, refused()};
  // "ESC [ 1 ; 5 D" puts the key's number first and the modifier second; a
  // key without number ("ESC [ D") has number 1 when modified.
  int number = parts.params[0];
  int modifier = parts.paramCount >= 2 ? parts.params[1] : 1;
  if (parts.final != '~' && number == 1) number = 0;
  auto event = lookUp(kCsiKeys, parts.final, number, modifier);
  return {parts.length, event ? event : refused()};
}

DecodedInput decodeEscape(std::string_view bytes, bool moreMayFollow, unsigned& buttons) {
  if (bytes.size() == 1) {
    if (moreMayFollow) return {0, std::nullopt};
    return {1, InputEvent::key(keys::escape)};
  }
  char next = bytes[1];
  if (next == '[') {
    DecodedInput csi = decodeCsi(bytes, moreMayFollow, buttons);
    if (csi.consumed != 0 || moreMayFollow) return csi;
  }
  if (next == 'O') {
    bool waitForModified = bytes.size() == 3 && bytes[2] >= '1' && bytes[2] <= '8';
    if (waitForModified && moreMayFollow) return {0, std::nullopt};
    if (bytes.size() >= 3) {
      // SS3 with an optional modifier digit, as some terminals send ("ESC O 5 P").
      std::size_t i = 2;
      int modifier = 1;
      if (bytes[i] >= '1' && bytes[i] <= '8' && bytes.size() >= 4) modifier = bytes[i++] - '0';
      auto event = lookUp(kSs3Keys, bytes[i], 0, modifier);
      if (bytes[i] == 'M') event = InputEvent::key(keys::enter);  // keypad Enter
      return {i + 1, event ? event : refused()};
    }
    if (moreMayFollow) return {0, std::nullopt};
  }
  if (std::uint8_t scan = keys::altLetterScan(next); scan != 0) {
    return {2, InputEvent::extended(scan)};
  }
  if (next >= '0' && next <= '9') {
    return {2, InputEvent::extended(next == '0' ? 129 : keys::scan::alt1 + (next - '1'))};
  }
  return {1, InputEvent::key(keys::escape)};  // the following byte is a key of its own
}

DecodedInput decodeUtf8(std::string_view bytes, bool moreMayFollow) {
  Utf8Step step = decodeUtf8Step(bytes);
  switch (step.status) {
    case Utf8Step::Status::incomplete:
      if (moreMayFollow) return {0, std::nullopt};
      return {bytes.size(), refused()};
    case Utf8Step::Status::invalid:
      return {step.length, refused()};
    case Utf8Step::Status::ok:
      break;
  }
  auto byte = unicodeToCp437(step.codePoint);
  return {step.length, byte ? InputEvent::key(*byte) : refused()};
}

}  // namespace

DecodedInput decodeTerminalInput(std::string_view bytes, bool moreMayFollow, unsigned& buttons) {
  if (bytes.empty()) return {};
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) return decodeEscape(bytes, moreMayFollow, buttons);
  if (first == 0x7F || first == 0x08) return {1, InputEvent::key(keys::backspace)};
  if (first == 0x00) return {1, InputEvent::extended(3)};  // Ctrl-@ gives 0 3 on DOS
  if (first >= 0x80) return decodeUtf8(bytes, moreMayFollow);
  return {1, InputEvent::key(first)};
}

}  // namespace platform
