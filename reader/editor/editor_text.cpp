#include "reader/editor/editor_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/charsets.h"

namespace reader {
namespace {

constexpr size_t kTabWidth = 8;
// TABs expand to blanks up to this column at most.
constexpr size_t kLastTabColumn = 78;

bool endsLine(char c) { return c == '\r' || c == '\n'; }

// The bytes that a rule of loading acts on: the line ends and the TAB.
constexpr std::array<bool, 256> kRuledBytes = [] {
  std::array<bool, 256> ruled{};
  for (char c : {'\r', '\n', '\t'}) ruled[uint8_t(c)] = true;
  return ruled;
}();

// One text being loaded: the lines so far and the place in the bytes.
struct Loader {
  std::string_view bytes;
  int maxLines;
  EditorText text;
  size_t at = 0;  // the next byte

  bool more() const { return at < bytes.size() && text.lineCount() < maxLines; }
  std::string& line() { return text.lines.back(); }
  void newLine(bool wrapped) {
    text.lines.emplace_back();
    text.tailContinuesLastLine = wrapped;
  }
  // The byte before the one at `k`: an LF right after a CR belongs to that
  // line end.
  bool followsCr(size_t k) const { return k > 0 && bytes[k - 1] == '\r'; }

  void step() {
    const size_t here = at++;
    const char c = bytes[here];
    if (c == '\r' || (c == '\n' && !followsCr(here))) return newLine(false);
    if (endsLine(c)) return;  // an LF completing a CR LF
    if (line().size() >= kLoadedLineWidth) {
      if (c == ' ') return blankOnFullLine();
      wrapFullLine();
    }
    if (c == '\t')
      expandTab();
    else
      storeRun(here);
  }

  // A blank just before the line end is dropped, and the wrap is the line
  // end: the CR that follows ends nothing more. Within a paragraph the blank
  // stays as the line's soft end, so the paragraph is saved back as it came.
  void blankOnFullLine() {
    if (at == bytes.size() || endsLine(bytes[at])) {
      if (at < bytes.size()) ++at;
      return newLine(false);
    }
    line().push_back(' ');
    newLine(true);
  }

  // What follows the break point moves to a new line.
  void wrapFullLine() {
    std::string& full = line();
    const size_t breakPoint = wrapBreakPoint(full, full.size() - 1);
    std::string moved = full.substr(breakPoint + 1);
    full.resize(breakPoint + 1);
    newLine(true);
    line() = std::move(moved);
  }

  void expandTab() {
    std::string& current = line();
    do current.push_back(' ');
    while (current.size() % kTabWidth != 1 && current.size() <= kLastTabColumn);
  }

  // The character at `from` and the plain ones after it, at once, up to the
  // line's width or the next byte that needs a rule; on the line where
  // loading stops, only the character itself.
  void storeRun(size_t from) {
    std::string& current = line();
    const size_t room = text.lineCount() < maxLines ? kLoadedLineWidth - current.size() : 1;
    const size_t limit = std::min(bytes.size(), from + room);
    size_t end = from + 1;
    while (end < limit && !kRuledBytes[uint8_t(bytes[end])]) ++end;
    current.append(bytes.substr(from, end - from));
    at = end;
  }
};

}  // namespace

size_t wrapBreakPoint(std::string_view line, size_t from) {
  if (line.empty()) return 0;
  for (size_t k = std::min(from, line.size() - 1); k >= kWrapColumn; --k)
    if (line[k] == ' ') return k;
  return std::min(kWrapColumn, line.size() - 1);
}

EditorText loadEditorText(std::string_view file, int maxLines) {
  // The letter whose byte is the soft line break is loaded as a body stores it.
  std::string converted;
  std::string_view bytes = file;
  if (file.find(platform::kSoftLineBreak) != std::string_view::npos) {
    converted = platform::userTextToCp437(file, platform::Charset::cp437, platform::TextUse::body).text;
    bytes = converted;
  }
  Loader load{bytes, maxLines, {}};
  while (load.more()) load.step();
  if (load.at < bytes.size() && bytes[load.at] == '\n' && load.followsCr(load.at)) ++load.at;
  load.text.unloadedTail.assign(bytes.substr(load.at));
  return std::move(load.text);
}

std::string savedEditorText(const EditorText& text) {
  std::string out;
  const int last = text.lineCount();
  for (int n = 0; n <= last; ++n) {
    const std::string& line = text.lines[size_t(n)];
    out += line;
    const bool hardEnd = line.empty() || line.back() != ' ';
    if (n < last ? hardEnd : hardEnd && !line.empty() && !(text.cutShort() && text.tailContinuesLastLine))
      out += '\r';
  }
  out += text.unloadedTail;
  return out;
}

}  // namespace reader
