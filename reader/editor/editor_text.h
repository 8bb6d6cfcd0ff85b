// The text of the internal editor: a fixed number of line slots, filled from a
// text file with word wrapping and written back with wrapped lines joined.
//
// A line that ends in a blank has a soft line end: it continues on the next
// line and is joined to it when the text is saved. Word wrap, when loading and
// when typing, leaves the blank at the end of the broken line, so a wrapped
// paragraph goes back to the file as the one line it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reader {

inline constexpr int kEditorLineSlots = 700;
// A slot holds at most this many characters.
inline constexpr size_t kEditorSlotWidth = 80;
// Longer lines of a loaded file are wrapped at this width...
inline constexpr size_t kLoadedLineWidth = 79;
// ...and typing wraps a line that reaches this one.
inline constexpr size_t kTypedLineWidth = 77;
// Word wrap breaks at the last blank at or after this column, else here.
inline constexpr size_t kWrapColumn = 60;

inline constexpr char kKludgeMark = '\x01';

struct EditorText {
  // One entry per line, at least one and at most kEditorLineSlots, each at
  // most kEditorSlotWidth characters. lineCount() is the index of the last.
  std::vector<std::string> lines{std::string()};
  // The bytes of the file that did not fit into the lines loaded: they go
  // back to the file after the edited lines, as they were, so that a text
  // longer than the editor holds is never cut short by saving it.
  std::string unloadedTail;
  // True when loading stopped inside a wrapped line, so that the tail goes on
  // from the last loaded line; false when the tail starts a line of its own.
  bool tailContinuesLastLine = false;

  int lineCount() const { return int(lines.size()) - 1; }
  bool cutShort() const { return !unloadedTail.empty(); }
};

// The lines of a text file: CR ends a line, and so does an LF that does not
// follow a CR (files written on this platform end lines with LF alone). The
// byte 0x8D, which a stored body would lose, is the letter it stands for in the
// code page, "i" with a grave accent, loaded as "i'". TABs become blanks up
// to the next column 8k + 1, not past column 78. A line longer than 79
// characters is wrapped at its last blank at or after column 60, or at column
// 60 when it has none there. Loading stops once the line `maxLines` is reached;
// whatever of the file is left then is kept as the unloaded tail.
EditorText loadEditorText(std::string_view bytes, int maxLines);

// The file form of the text: each line with a CR after it unless it ends in a
// blank, the last line only when it is not empty, then the unloaded tail.
// When the tail goes on from the last loaded line, that line stays open.
std::string savedEditorText(const EditorText& text);

// Where word wrap breaks `line`: the last blank at or after column 60 found
// searching down from `from`, else column 60. What follows the break point
// moves to the next line; the break point itself stays.
size_t wrapBreakPoint(std::string_view line, size_t from);

}  // namespace reader
