/*
 * Converts text between UTF-8 and code page 437 at the program's edge. Typed words go through
 * utf8ToCp437 once, while output goes through a stdio stream whose write function, writeAsUtf8,
 * converts each piece and passes it to the real terminal stream.
 */
#include "quorvex/terminal_text.h"

#include <langinfo.h>

#include <clocale>

#include "platform/ascii_case.h"
#include "platform/cp437.h"

namespace quorvex {

namespace {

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
  // The terminal stream has a buffer of its own, which would otherwise hold the text back.
  std::fflush(terminal);
  // Counts the CP437 bytes taken, not the longer UTF-8 written, since stdio compares this with
  // what it handed over.
  return ssize_t(size);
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
    // ASCII, control characters included, maps to itself without the table.
    auto byte = step.codePoint < 0x80 ? std::optional<uint8_t>(uint8_t(step.codePoint))
                                      : platform::unicodeToCp437(step.codePoint);
    if (!byte) return std::nullopt;
    out += char(*byte);
    utf8.remove_prefix(step.length);
  }
  return out;
}

std::FILE* openUtf8Writer(std::FILE* terminal) {
  cookie_io_functions_t functions{};
  functions.write = writeAsUtf8;
  std::FILE* stream = ::fopencookie(terminal, "w", functions);
  if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);  // nothing waits in a buffer when a fatal error ends the program
  // On failure the caller gets `terminal` itself, so it must compare the two before closing the
  // result.
  return stream ? stream : terminal;
}

}  // namespace quorvex
