#include "quorvex/terminal_text.h"

#include <langinfo.h>

#include <clocale>

#include "platform/ascii_case.h"
#include "platform/cp437.h"

namespace quorvex {

namespace {

constexpr uint8_t kLineEnd = '\n';
constexpr uint8_t kBell = '\a';

struct Terminal {
  std::FILE* stream;
  bool utf8;
};

ssize_t writeToTerminal(void* cookie, const char* data, size_t size) {
  auto* terminal = static_cast<Terminal*>(cookie);
  std::string out = terminalText({data, size}, terminal->utf8);
  if (std::fwrite(out.data(), 1, out.size(), terminal->stream) != out.size()) return -1;
  std::fflush(terminal->stream);
  return ssize_t(size);
}

int closeTerminal(void* cookie) {
  delete static_cast<Terminal*>(cookie);
  return 0;
}

}  // namespace

std::optional<std::string> utf8ToCp437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    platform::Utf8Step step = platform::decodeUtf8Step(utf8);
    if (step.status != platform::Utf8Step::Status::ok) {  // a byte that is CP437 already
      out += utf8.front();
      utf8.remove_prefix(1);
      continue;
    }
    auto byte = step.codePoint < 0x80 ? std::optional<uint8_t>(uint8_t(step.codePoint))
                                      : platform::unicodeToCp437(step.codePoint);
    if (!byte) return std::nullopt;
    out += char(*byte);
    utf8.remove_prefix(step.length);
  }
  return out;
}

std::string terminalText(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  for (char byte : cp437) {
    const uint8_t c = uint8_t(byte);
    const char32_t glyph = platform::cp437ToUnicode(c);
    if (c == kLineEnd || c == kBell || (c >= 0x20 && c < 0x7F))
      out += byte;
    else if (utf8)
      platform::appendUtf8(out, glyph);
    else
      out += glyph >= 0x20 && glyph < 0x7F ? char(glyph) : '?';
  }
  return out;
}

std::FILE* openTerminalWriter(std::FILE* terminal, bool utf8) {
  cookie_io_functions_t functions{};
  functions.write = writeToTerminal;
  functions.close = closeTerminal;
  auto* cookie = new Terminal{terminal, utf8};
  std::FILE* stream = ::fopencookie(cookie, "w", functions);
  if (!stream) delete cookie;
  if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);  // nothing waits in a buffer when a fatal error ends the program
  return stream ? stream : terminal;
}

}  // namespace quorvex
