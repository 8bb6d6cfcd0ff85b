#include "reader/editor/editor_text.h"

#include <algorithm>

namespace reader {
namespace {

constexpr size_t kTabWidth = 8;
// TABs expand to blanks up to this column at most.
constexpr size_t kLastTabColumn = 78;

bool endsLine(char c) { return c == '\r' || c == '\n' || c == kSoftCr; }

}  // namespace

size_t wrapBreakPoint(std::string_view line, size_t from) {
  if (line.empty()) return 0;
  for (size_t k = std::min(from, line.size() - 1); k >= kWrapColumn; --k)
    if (line[k] == ' ') return k;
  return std::min(kWrapColumn, line.size() - 1);
}

EditorText loadEditorText(std::string_view bytes, int maxLines) {
  EditorText text;
  std::vector<std::string>& lines = text.lines;
  size_t i = 0;
  char previous = 0;
  while (i < bytes.size() && text.lineCount() < maxLines) {
    const char c = bytes[i++];
    std::string* line = &lines.back();
    if (c == '\r' || (c == '\n' && previous != '\r' && previous != kSoftCr) ||
        (c == kSoftCr && !line->empty())) {
      lines.emplace_back();
    } else if (endsLine(c)) {
      // An LF completing a CR LF, or a soft CR on an empty line.
    } else {
      if (line->size() >= kLoadedLineWidth) {
        if (c == ' ') {
          if (i == bytes.size() || endsLine(bytes[i])) {
            // A blank just before the line end is dropped, and the wrap is
            // the line end: the CR that follows ends nothing more.
            if (i < bytes.size()) previous = bytes[i++];
            lines.emplace_back();
            continue;
          }
          // Within a paragraph the blank stays as the line's soft end, so
          // the paragraph is saved back as it came.
          line->push_back(' ');
          lines.emplace_back();
          previous = c;
          continue;
        }
        const size_t breakPoint = wrapBreakPoint(*line, line->size() - 1);
        std::string moved = line->substr(breakPoint + 1);
        line->resize(breakPoint + 1);
        lines.push_back(std::move(moved));
        line = &lines.back();
      }
      if (c == '\t') {
        do line->push_back(' ');
        while (line->size() % kTabWidth != 1 && line->size() <= kLastTabColumn);
      } else {
        line->push_back(c);
      }
    }
    previous = c;
  }
  if (i < bytes.size() && bytes[i] == '\n' && (previous == '\r' || previous == kSoftCr)) ++i;
  text.unloadedTail.assign(bytes.substr(i));
  return text;
}

std::string savedEditorText(const EditorText& text) {
  std::string out;
  const int last = text.lineCount();
  for (int n = 0; n <= last; ++n) {
    const std::string& line = text.lines[size_t(n)];
    if (n == last && (line.empty() || text.cutShort())) {
      out += line;
      break;
    }
    out += line;
    if (line.empty() || line.back() != ' ') out += '\r';
  }
  out += text.unloadedTail;
  return out;
}

}  // namespace reader
