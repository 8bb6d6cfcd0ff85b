// The display lines of one message text, as the viewer shows them.
//
// A message text is split into lines of at most screenWidth - 2 columns: a line
// ends at a CR (with one LF after it), at an LF or at the end of the text; a
// longer line is broken at its last blank (the blank is dropped), or, when it
// has none, after its full width. A TAB counts up to the next multiple of eight
// columns. Kludge lines (first byte 0x01) are left out unless they are shown.
// The soft CR (0x8D) is a character of the code page here, except that it also
// ends a kludge line that is being skipped.
//
// The table holds every display line of the text and, last, the end-of-text
// marker; it grows with the text, so a text of many short lines is shown to
// its end. Only the text itself is bounded, by the viewer's text buffer.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace reader {

// The viewer's text buffer: the longest text shown, with its terminating zero.
inline constexpr size_t kViewerTextBufferSize = 30000;

inline constexpr char kKludgeMark = '\x01';
inline constexpr unsigned char kSoftCr = 0x8D;

struct LineTable {
  // Every display line, each a view into the text, followed by the end marker.
  std::vector<std::string_view> lines;

  size_t size() const { return lines.size(); }
  // The index of the end-of-text marker, the last entry.
  size_t endMarker() const { return lines.size() - 1; }
  bool isEndMarker(size_t line) const { return line == endMarker(); }
};

// Splits `text` (cut at its first zero byte, if any) for a screen of
// `screenWidth` columns. The views point into `text`, which must outlive the
// table.
LineTable buildLineTable(std::string_view text, int screenWidth, bool showKludges);

// The line of `table` that holds the text byte at `position`, a pointer into
// the text the table was built on: the last line that starts at or before it.
// So a view can stay on the same text when the table is built anew for
// another width.
size_t lineHolding(const LineTable& table, const char* position);

// A kludge line as shown, its leading 0x01 included.
inline bool isKludgeLine(std::string_view line) { return !line.empty() && line[0] == kKludgeMark; }
// A line with ">" among its first six characters.
bool isQuotedLine(std::string_view line);

}  // namespace reader
