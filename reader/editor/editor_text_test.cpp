#include "reader/editor/editor_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace reader {
namespace {

using Lines = std::vector<std::string>;

// The limit for a 25-row screen, 700 slots less 25; no case that uses it comes near, so none is
// cut short.
constexpr int kRoomy = 675;

std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A paragraph of 117 characters whose blanks fall at columns 5, 11, ... 77.
const std::string kParagraph = repeat("abcde ", 19) + "end";
// No blank lies between columns 78 and 60, so the break falls at 60: 61 characters stay and 39
// move on. The first part does not end in a blank, so saving puts a CR between the two.
const std::string kWord100(100, 'w');
// Fills a loaded line exactly, so a blank right after it meets the rule for a blank on a full line
// instead of being stored as usual.
const std::string kFull79 = repeat("abcdefghi ", 7) + "abcdefghi";  // 79, no blank at its end

TEST(EditorText, LoadsLinesWithTheirWrapAndTabRulesAndSavesThemBack) {
  struct Case {
    const char* name;
    std::string file;
    Lines lines;
    std::string saved;
    int maxLines = kRoomy;
  } cases[] = {
      {"CR ends lines; the empty last line is not saved", "one\rtwo\r", {"one", "two", ""}, "one\rtwo\r"},
      {"a last line without CR gets one", "one\rtwo", {"one", "two"}, "one\rtwo\r"},
      {"LF alone ends lines", "one\ntwo\n\nfour", {"one", "two", "", "four"}, "one\rtwo\r\rfour\r"},
      {"CR LF is one line end", "one\r\ntwo\r\n", {"one", "two", ""}, "one\rtwo\r"},
      // The byte a stored body would lose, loaded as the letter it is in the code page.
      {"0x8D is \"i'\"", "cos\x8D\r\x8D\n", {"cosi'", "i'", ""}, "cosi'\ri'\r"},
      {"a TAB at column 0 is one blank", "\tx", {" x"}, " x\r"},
      {"a TAB at column 3 reaches column 9", "abc\tx", {"abc      x"}, "abc      x\r"},
      {"a TAB stops at column 78", std::string(77, 'a') + "\t", {std::string(77, 'a') + "  "},
       std::string(77, 'a') + "  "},
      {"a long paragraph wraps at its last blank and joins back",
       kParagraph + "\r",
       {kParagraph.substr(0, 78), kParagraph.substr(78), ""},
       kParagraph + "\r"},
      {"a word without blanks breaks at column 60 and stays broken",
       kWord100 + "\r",
       {kWord100.substr(0, 61), kWord100.substr(61), ""},
       kWord100.substr(0, 61) + "\r" + kWord100.substr(61) + "\r"},
      {"a blank at column 79 before the line end is dropped", kFull79 + " \rnext", {kFull79, "next"},
       kFull79 + "\rnext\r"},
      {"a blank at column 79 inside a paragraph stays its soft end", kFull79 + " next\r",
       {kFull79 + " ", "next", ""}, kFull79 + " next\r"},
      {"control bytes are kept as they are", "\x01MSGID: 1\r\x1b[2J\x07\r", {"\x01MSGID: 1", "\x1b[2J\x07", ""},
       "\x01MSGID: 1\r\x1b[2J\x07\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EditorText text = loadEditorText(c.file, c.maxLines);
    EXPECT_EQ(text.lines, c.lines);
    EXPECT_FALSE(text.cutShort());
    EXPECT_EQ(savedEditorText(text), c.saved);
  }
}

// A text longer than the editor holds keeps what it could not load, and saving
// puts it back after the loaded lines, so nothing is cut.
TEST(EditorText, ATextCutShortKeepsItsTailForSaving) {
  struct Case {
    const char* name;
    std::string file;
    int maxLines;
    Lines lines;
    std::string saved;
  } cases[] = {
      {"cut at a line end", "a\rb\rc\rd\r", 2, {"a", "b", ""}, "a\rb\rc\rd\r"},
      {"cut within a CR LF", "a\r\nb\r\nc\r\n", 1, {"a", ""}, "a\rb\r\nc\r\n"},
      {"cut within a wrapped paragraph", kParagraph + "\rmore\r", 1,
       {kParagraph.substr(0, 78), kParagraph.substr(78, 2)}, kParagraph + "\rmore\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EditorText text = loadEditorText(c.file, c.maxLines);
    EXPECT_EQ(text.lines, c.lines);
    EXPECT_TRUE(text.cutShort());
    EXPECT_EQ(savedEditorText(text), c.saved);
  }
  // Text typed on the last line of a text cut at a line end is a line of its own.
  EditorText typed = loadEditorText("a\rb\rc\r", 2);
  typed.lines.back() = "new";
  EXPECT_EQ(savedEditorText(typed), "a\rb\rnew\rc\r");
  // A file that ends exactly where loading stops is whole.
  EXPECT_FALSE(loadEditorText("a\rb\r", 2).cutShort());
  // The LF completing the last CR LF is skipped after loading stops; left over, it would be a
  // one-byte tail and the text would count as cut short.
  EXPECT_FALSE(loadEditorText("a\r\nb\r\n", 2).cutShort());
}

// Whatever the bytes, the lines fit their slots, and saving loses no
// character: only line ends and blanks may change.
TEST(EditorText, AnyTextKeepsItsCharactersThroughLoadingAndSaving) {
  constexpr std::string_view kAlphabet = "abc   \t\t\r\n\x8D\x01\x82";
  const auto characters = [](std::string_view text) {
    std::string kept;
    for (char c : text)
      if (c == '\x8D')
        kept += "i'";
      else if (std::string_view(" \t\r\n").find(c) == std::string_view::npos)
        kept += c;
    return kept;
  };
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string file(random() % 3000, ' ');
    for (char& c : file) c = kAlphabet[random() % kAlphabet.size()];
    const int maxLines = 1 + int(random() % 40);
    SCOPED_TRACE(round);
    const EditorText text = loadEditorText(file, maxLines);
    ASSERT_LE(text.lineCount(), maxLines);
    for (const std::string& line : text.lines) ASSERT_LE(line.size(), kEditorSlotWidth);
    ASSERT_EQ(characters(savedEditorText(text)), characters(file));
  }
}

// Only the last character decides: an empty line ends hard, while any line with a trailing blank
// is joined to the next, even if the blank was merely quoted.
TEST(EditorText, SavingJoinsSoftLineEnds) {
  EditorText text;
  text.lines = {"", "typed and ", "wrapped", "quoted with trailing blanks  ", "hard", "last"};
  EXPECT_EQ(savedEditorText(text), "\rtyped and wrapped\rquoted with trailing blanks  hard\rlast\r");
}

TEST(EditorText, WrapBreakPoint) {
  const std::string line = std::string(65, 'a') + " " + std::string(11, 'b');  // 77, blank at 65
  EXPECT_EQ(wrapBreakPoint(line, 76), 65u);
  // The blank in column 59 is never looked at, because the search stops at 60; the next check
  // shows that a blank at the starting column itself counts.
  EXPECT_EQ(wrapBreakPoint(std::string(59, 'a') + " " + std::string(17, 'b'), 76), 60u);  // blank before 60
  EXPECT_EQ(wrapBreakPoint(std::string(76, 'a') + " ", 76), 76u);
}

}  // namespace
}  // namespace reader
