/*
 * Splits a message text into display lines in one pass over its bytes. Each line is a view into
 * the caller's text, so no text is copied, and the line starts rise through the table; lineHolding
 * relies on that order to find a byte's line again. The last entry is a marker that points outside
 * the text.
 */
#include "reader/reading/viewer_lines.h"

#include <algorithm>

namespace reader {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kTab = '\t';
constexpr int kTabWidth = 8;
constexpr size_t kQuoteLookahead = 6;

// The line that stands for the end of the text.
constexpr std::string_view kEndMarkerLine = "\x1A";

bool endsKludge(char c) { return c == kCr || c == kLf || static_cast<unsigned char>(c) == kSoftCr; }

// Steps over the kludge line starting at `pos`, its line end and one LF after a CR.
size_t skipKludgeLine(std::string_view text, size_t pos) {
  while (pos < text.size() && !endsKludge(text[pos])) ++pos;
  if (pos == text.size()) return pos;
  const bool lineFeed = text[pos] == kLf;
  ++pos;
  // A CR or soft CR takes a following LF with it; an LF takes nothing after it.
  if (!lineFeed && pos < text.size() && text[pos] == kLf) ++pos;
  return pos;
}

}  // namespace

LineTable buildLineTable(std::string_view text, int screenWidth, bool showKludges) {
  text = text.substr(0, std::min(text.find('\0'), kViewerTextBufferSize - 1));
  // Keep at least one column per line, so a damaged screen width still moves on.
  const int width = std::max(screenWidth - 2, 1);

  LineTable table;
  table.lines.reserve(text.size() / 16 + 2);
  size_t pos = 0;
  for (;;) {
    if (!showKludges)
      while (pos < text.size() && text[pos] == kKludgeMark) pos = skipKludgeLine(text, pos);
    if (pos >= text.size()) break;

    const size_t start = pos;
    size_t lastBlank = std::string_view::npos;
    int column = 0;
    // A character is taken while the count is still below the width, so a TAB may pass it. A line
    // end right after a full line is still seen below and adds no empty line.
    while (pos < text.size() && text[pos] != kCr && text[pos] != kLf && column < width) {
      if (text[pos] == kTab)
        column = (column / kTabWidth + 1) * kTabWidth;
      else
        ++column;
      if (text[pos] == ' ') lastBlank = pos;
      ++pos;
    }

    if (pos >= text.size()) {
      table.lines.push_back(text.substr(start));
    } else if (text[pos] == kCr) {
      table.lines.push_back(text.substr(start, pos - start));
      ++pos;
      if (pos < text.size() && text[pos] == kLf) ++pos;
    } else if (text[pos] == kLf) {
      table.lines.push_back(text.substr(start, pos - start));
      ++pos;
    } else if (lastBlank != std::string_view::npos) {
      table.lines.push_back(text.substr(start, lastBlank - start));
      // Going on behind the blank makes progress even when the blank is the line's first
      // character.
      pos = lastBlank + 1;
    } else {
      table.lines.push_back(text.substr(start, pos - start));
    }
  }
  table.lines.push_back(kEndMarkerLine);
  return table;
}

size_t lineHolding(const LineTable& table, const char* position) {
  size_t line = 0;
  // The marker is left out because its address has no relation to the text's. A position before
  // the first line gives 0, as does an empty text.
  for (size_t i = 0; i < table.endMarker() && table.lines[i].data() <= position; ++i) line = i;
  return line;
}

bool isQuotedLine(std::string_view line) {
  return line.substr(0, kQuoteLookahead).find('>') != std::string_view::npos;
}

}  // namespace reader
