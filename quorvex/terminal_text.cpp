/*
 * Converts arguments to code page 437 on the way in and base texts to harmless glyphs on the way
 * out. A line end or bell passes as a control unless markedField has turned it into an escape
 * pair, which terminalText then draws as a glyph. openTerminalWriter puts that conversion behind a
 * stdio stream, whose state lives in a Terminal until the stream is closed.
 */
#include "quorvex/terminal_text.h"

#include "platform/ascii_case.h"
#include "platform/cp437.h"

namespace quorvex {

namespace {

constexpr uint8_t kLineEnd = '\n';
constexpr uint8_t kBell = '\a';
constexpr uint8_t kEscape = 0x1B;
// A marked control byte c is kEscape followed by c + kMarkOffset.
constexpr uint8_t kMarkOffset = 0x80;

// Bytes 0x80 to 0x9F are not controls here, because code page 437 has printable characters there.
bool isControl(uint8_t c) { return c < 0x20 || c == 0x7F; }

// The byte a mark stands for, when `c` follows an escape as a mark does.
std::optional<uint8_t> markedByte(uint8_t c) {
  // Marks are therefore 0x80 to 0x9F and 0xFF: 0x8A stands for the line end 0x0A, and 0xFF for
  // 0x7F.
  if (c < kMarkOffset) return std::nullopt;
  const uint8_t control = uint8_t(c - kMarkOffset);
  if (!isControl(control)) return std::nullopt;
  return control;
}

void appendGlyph(std::string& out, uint8_t c, bool utf8) {
  const char32_t glyph = platform::cp437ToUnicode(c);
  if (c >= 0x20 && c < 0x7F)
    out += char(c);
  else if (utf8)
    platform::appendUtf8(out, glyph);
  else
    out += glyph >= 0x20 && glyph < 0x7F ? char(glyph) : '?';
}

struct Terminal {
  std::FILE* stream;
  bool utf8;
  bool escapePending = false;  // the last write ended in an escape: the start of a mark, maybe
};

bool put(Terminal& terminal, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), terminal.stream) != text.size()) return false;
  std::fflush(terminal.stream);
  return true;
}

ssize_t writeToTerminal(void* cookie, const char* data, size_t size) {
  auto* terminal = static_cast<Terminal*>(cookie);
  // A mark can be split between two writes, so a trailing escape is held back and put before the
  // next data: "ab" and an escape send "ab", and a following 0x8A completes the marked line end.
  std::string text = terminal->escapePending ? std::string(1, char(kEscape)) : std::string();
  text.append(data, size);
  terminal->escapePending = !text.empty() && uint8_t(text.back()) == kEscape;
  if (terminal->escapePending) text.pop_back();
  if (!put(*terminal, terminalText(text, terminal->utf8))) return -1;
  // Counts the caller's bytes, not the converted ones, whose number can differ; a held escape
  // counts as taken.
  return ssize_t(size);
}

int closeTerminal(void* cookie) {
  auto* terminal = static_cast<Terminal*>(cookie);
  // No second byte can follow any more, so a held escape is drawn as a glyph. The underlying
  // stream stays open.
  if (terminal->escapePending) put(*terminal, terminalText(std::string(1, char(kEscape)), terminal->utf8));
  delete terminal;
  return 0;
}

}  // namespace

std::optional<std::string> commandWord(std::string_view argument, platform::Charset locale) {
  platform::Cp437Text word = platform::userTextToCp437(argument, locale, platform::TextUse::word);
  if (word.standIns != 0) return std::nullopt;
  return std::move(word.text);
}

std::string terminalText(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  for (size_t i = 0; i < cp437.size(); ++i) {
    const uint8_t c = uint8_t(cp437[i]);
    if (c == kLineEnd || c == kBell) {
      out += char(c);
      continue;
    }
    if (c == kEscape && i + 1 < cp437.size()) {
      if (std::optional<uint8_t> marked = markedByte(uint8_t(cp437[i + 1]))) {
        appendGlyph(out, *marked, utf8);
        ++i;
        continue;
      }
    }
    appendGlyph(out, c, utf8);
  }
  return out;
}

std::string markedField(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char byte : cp437) {
    const uint8_t c = uint8_t(byte);
    // The escape is marked too, so a stored escape followed by 0x8A cannot be mistaken for a
    // marked line end.
    if (isControl(c)) {
      out += char(kEscape);
      out += char(c + kMarkOffset);
    } else {
      out += byte;
    }
  }
  return out;
}

std::FILE* openTerminalWriter(std::FILE* terminal, bool utf8) {
  cookie_io_functions_t functions{};
  functions.write = writeToTerminal;
  functions.close = closeTerminal;
  auto* cookie = new Terminal{terminal, utf8};
  std::FILE* stream = ::fopencookie(cookie, "w", functions);
  // Without a stream closeTerminal never runs, so the cookie is freed here. The caller then gets
  // its own stream back and compares the two to know whether there is one to close.
  if (!stream) delete cookie;
  if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);  // nothing waits in a buffer when a fatal error ends the program
  return stream ? stream : terminal;
}

}  // namespace quorvex
