/*
 * Writes the body to its text file and turns stored message text into editable lines. The
 * conversion is one pass that remembers whether it stands at the start of a line, because a
 * control line is recognised only there.
 */
#include "reader/compose/message_text_file.h"

#include <array>

#include "platform/dos_file.h"
#include "reader/compose/composed_message.h"

namespace reader {
namespace {

constexpr char kKludge = '\x01';
constexpr char kSoftReturn = char(0x8D);

bool endsLine(char c) { return c == '\r' || c == kSoftReturn; }

// Control lines that name addresses, which the writer makes for the new header.
bool addressControlLine(std::string_view line) {
  // The literal is split before FMPT because "F" is a hex digit and would be read as part of the
  // escape.
  for (std::string_view keyword : {"\x01" "FMPT", "\x01TOPT", "\x01INTL"})
    if (line.substr(0, keyword.size()) == keyword) return true;
  return false;
}

}  // namespace

bool writeMessageTextFile(std::string_view bytes) {
  platform::File file = platform::File::open(kMessageTextFile, platform::FileMode::create);
  // A failed close counts as a failed write.
  return file && file.write(bytes.data(), bytes.size()) && file.close();
}

std::string textForChange(std::string_view text) {
  std::string copy;
  // Each line end grows from one byte to two, so some room is added in advance.
  copy.reserve(text.size() + text.size() / 16);
  bool lineStart = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (lineStart && c == kKludge && addressControlLine(text.substr(i))) {
      while (i < text.size() && !endsLine(text[i])) ++i;
      // The loop's own step skips the line end, and lineStart stays true, so a second control line
      // right behind is dropped too.
      continue;  // its line end goes with it
    }
    if (endsLine(c)) {
      copy += "\r\n";
    } else if (c != '\n') {
      copy.push_back(c);
    }
    lineStart = endsLine(c) || c == '\n';
  }
  return copy;
}

}  // namespace reader
