// Arbitrary bytes taken as a message text and a screen width: the viewer's
// line table must end in its marker, hold no more lines than the text has bytes
// (each line takes at least one), and hold only views into the text, each
// making progress.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "reader/reading/viewer_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader input(data, size);
  const int screenWidth = int16_t(input.word());
  const bool showKludges = input.byte() & 1;
  const std::string text(input.rest());

  reader::LineTable table = reader::buildLineTable(text, screenWidth, showKludges);
  if (table.size() == 0 || table.size() > std::min(text.size(), reader::kViewerTextBufferSize) + 1) std::abort();
  if (table.lines.back() != "\x1A") std::abort();
  const char* end = text.data() + text.size();
  const char* previous = text.data();
  for (size_t i = 0; i < table.endMarker(); ++i) {
    std::string_view line = table.lines[i];
    if (line.data() < previous || line.data() + line.size() > end) std::abort();
    if (!showKludges && reader::isKludgeLine(line)) std::abort();
    previous = line.data();
    reader::isQuotedLine(line);
  }
  return 0;
}
