/*
 * Checks the line splitting and quote detection against literal texts with known results. The
 * wrapping and kludge cases go through linesOf, which checks for the end marker, drops it and
 * copies the lines into strings; the buffer test also looks at the table itself.
 */
#include "reader/reading/viewer_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reader {
namespace {

// The display lines of a text, end marker left out.
std::vector<std::string> linesOf(std::string_view text, int width = 80, bool showKludges = true) {
  LineTable table = buildLineTable(text, width, showKludges);
  EXPECT_EQ(table.lines.back(), "\x1A");
  return {table.lines.begin(), table.lines.end() - 1};
}

using Lines = std::vector<std::string>;

TEST(ViewerLines, WrapsAndEndsLinesAsShown) {
  // 60 + 1 + 17 fills the 78 columns an 80-column screen allows, so one more character forces a
  // break at the blank. In the TAB case nine TABs reach column 72 and six letters fill the rest
  // before the blank is met.
  const std::string full = std::string(60, 'a') + " " + std::string(17, 'b');  // 78 characters
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  } cases[] = {
      {"CR, CR LF, LF and the end of the text", "one\rtwo\r\nthree\nfour", {"one", "two", "three", "four"}},
      {"empty lines stay", "a\r\rb\r", {"a", "", "b"}},
      {"only one LF after a CR is stepped over", "a\r\n\nb", {"a", "", "b"}},
      {"exactly the width, then CR: one row", full + "\rnext", {full, "next"}},
      {"one more: wrapped at the last blank, the blank dropped", full + "c\r",
       {std::string(60, 'a'), std::string(17, 'b') + "c"}},
      {"a run without blanks in pieces of the width, nothing lost",
       std::string(200, '-'), {std::string(78, '-'), std::string(78, '-'), std::string(44, '-')}},
      {"a TAB counts to the next stop of eight",
       std::string(9, '\t') + std::string(10, 'y') + " z", {std::string(9, '\t') + std::string(6, 'y'), std::string(4, 'y') + " z"}},
      {"the soft CR is a character of the line", "a\x8D" "b\r", {"a\x8D" "b"}},
      {"the text ends at its zero byte", std::string("shown\rgone\0hidden", 17), {"shown", "gone"}},
      {"an empty text has the marker only", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.text), c.lines) << c.name;
}

TEST(ViewerLines, KludgeLinesAreSkippedUnlessShown) {
  // A literal is split after an escape where the next letter is a hex digit, as in CHRS, or the
  // letter would be read as part of the escape.
  const std::string text =
      "\x01MSGID: 2:332/100 1234\r\n"
      "\x01PID: x\x8D"
      "Hello\r"
      "\x01" "CHRS: LATIN-1 2\n"
      "\r"
      "SEEN-BY: 332/100\r"
      "\x01PATH: 332/100";
  EXPECT_EQ(linesOf(text, 80, false), (Lines{"Hello", "", "SEEN-BY: 332/100"}));
  // Shown, the soft CR is an ordinary character, so PID and Hello share a line; skipped, it ends
  // the PID line and Hello stays.
  EXPECT_EQ(linesOf(text, 80, true),
            (Lines{"\x01MSGID: 2:332/100 1234", "\x01PID: x\x8DHello", "\x01" "CHRS: LATIN-1 2", "",
                   "SEEN-BY: 332/100", "\x01PATH: 332/100"}));
}

TEST(ViewerLines, EveryLineIsInTheTableButTheTextStopsAtTheBuffer) {
  // Many short lines: every one of them, then the end marker.
  std::string text;
  // The text takes 28890 bytes with its CRs, under the limit of 29999, so no line is cut off.
  for (int i = 0; i < 6000; ++i) text += std::to_string(i) + "\r";
  LineTable table = buildLineTable(text, 80, true);
  ASSERT_EQ(table.size(), 6001u);
  EXPECT_EQ(table.lines[5999], "5999");
  EXPECT_TRUE(table.isEndMarker(6000));

  // A text longer than the buffer is cut where the buffer ends.
  std::string longText(40000, 'w');
  // Without blanks or line ends no byte is dropped at a break, so the line sizes add up to the
  // bytes kept.
  table = buildLineTable(longText, 80, true);
  size_t shown = 0;
  for (size_t i = 0; i + 1 < table.size(); ++i) shown += table.lines[i].size();
  EXPECT_EQ(shown, kViewerTextBufferSize - 1);

  // A screen too narrow for any text still moves on, one character a line.
  EXPECT_EQ(linesOf("abc", 1), (Lines{"a", "b", "c"}));
}

TEST(ViewerLines, QuotedLinesHaveAnAngleInTheirFirstSixCharacters) {
  struct Case {
    const char* line;
    bool quoted;
  } cases[] = {{"> yes", true}, {"  > yes", true}, {" MR> yes", true}, {"12345> yes", true},
               {"123456> no", false}, {"no quote > here", false}, {"", false}};
  // The sixth character has index 5, so `12345>` still counts, while `123456>` has its angle at
  // index 6.
  for (const Case& c : cases) EXPECT_EQ(isQuotedLine(c.line), c.quoted) << c.line;
}

}  // namespace
}  // namespace reader
