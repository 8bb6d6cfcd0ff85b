#include "quorvex/terminal_text.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>

#include "platform/cp437.h"

namespace quorvex {

bool localeSpeaksUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  bool utf8 = codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
  std::setlocale(LC_CTYPE, "C");  // the rest of the program works on bytes
  return utf8;
}

namespace {

// Length of the UTF-8 sequence at `text` and its code point; 0 when invalid.
size_t decodeOne(std::string_view text, char32_t& codePoint) {
  auto byte = [&](size_t i) { return uint8_t(text[i]); };
  uint8_t lead = byte(0);
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || text.size() < length) return 0;
  char32_t value = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

ssize_t writeAsUtf8(void* cookie, const char* data, size_t size) {
  auto* terminal = static_cast<std::FILE*>(cookie);
  std::string out;
  out.reserve(size + size / 2);
  for (size_t i = 0; i < size; ++i) {
    uint8_t c = uint8_t(data[i]);
    if (c < 0x80)
      out += char(c);
    else
      platform::appendUtf8(out, platform::cp437ToUnicode(c));
  }
  if (std::fwrite(out.data(), 1, out.size(), terminal) != out.size()) return -1;
  std::fflush(terminal);
  return ssize_t(size);
}

}  // namespace

std::optional<std::string> utf8ToCp437(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    uint8_t c = uint8_t(utf8[i]);
    char32_t codePoint;
    size_t length = c >= 0x80 ? decodeOne(utf8.substr(i), codePoint) : 0;
    if (length == 0) {  // ASCII, or a byte that is CP437 already
      out += char(c);
      ++i;
      continue;
    }
    auto byte = platform::unicodeToCp437(codePoint);
    if (!byte) return std::nullopt;
    out += char(*byte);
    i += length;
  }
  return out;
}

std::FILE* openUtf8Writer(std::FILE* terminal) {
  cookie_io_functions_t functions{};
  functions.write = writeAsUtf8;
  std::FILE* stream = ::fopencookie(terminal, "w", functions);
  if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);  // nothing waits in a buffer when a fatal error ends the program
  return stream ? stream : terminal;
}

}  // namespace quorvex
