/*
 * Checks the reply body byte by byte, line ends included, by comparing whole output strings. One
 * helper builds a full reply with a fixed preamble, and the other turns the REPLY line off and
 * strips the preamble, so that the width and kludge cases see quoted lines alone.
 */
#include "reader/compose/reply_text.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

std::string reply(std::string_view text, std::string_view quote = "AB>", ReplyTextOptions options = {}) {
  std::string out;
  writeReplyText(text, quote, "PRE", options, out);
  return out;
}

// The quoted lines alone, after the preamble.
std::string quoted(std::string_view text, std::string_view quote = "AB>", bool quoteKludges = false) {
  ReplyTextOptions options;
  options.replyLine = false;
  options.quoteKludges = quoteKludges;
  std::string out = reply(text, quote, options);
  // Without the REPLY line the output starts with the five characters of the preamble line, which
  // are dropped here.
  return out.substr(std::string("PRE\r\n").size());
}

TEST(ReplyText, ReplyLinePreambleAndClosingLine) {
  const std::string text = "\x01MSGID: 9:8/7 1a2b3c4d\rHello\r";
  ReplyTextOptions all;
  all.closingLine = true;
  // The MSGID line is itself a kludge line, so it leaves the empty line between the preamble and
  // the quote. The closing line carries the reader's version numbers, so this text must change
  // with them.
  EXPECT_EQ(reply(text, "AB>", all),
            "\x01REPLY: 9:8/7 1a2b3c4d\r\nPRE\r\n\r\nAB> Hello\r\n### Vellumor 1.05\r\n");

  ReplyTextOptions none;
  none.replyLine = false;
  EXPECT_EQ(reply(text, "AB>", none), "PRE\r\n\r\nAB> Hello\r\n");
  EXPECT_EQ(reply("Hello\r"), "PRE\r\nAB> Hello\r\n");  // no MSGID, no reply line
}

TEST(ReplyText, QuotesLineByLineWithinTheWidth) {
  // The blanks stand at offsets 60 and 69. With width 70 the search goes back from offset 70, the
  // first "c", and breaks at 69, giving a line of 69 characters and then the 30 of "c".
  const std::string words100 = std::string(60, 'a') + " " + std::string(8, 'b') + " " + std::string(30, 'c');
  const std::string word100(100, 'w');
  const std::string exact70(70, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string quote;
    std::string expected;
  } cases[] = {
      {"CR, CR LF and LF end lines", "one\rtwo\r\nthree\nfour", "S>",
       "S> one\r\nS> two\r\nS> three\r\nS> four\r\n"},
      {"empty lines stay empty", "a\r\rb\r", "S>", "S> a\r\n\r\nS> b\r\n"},
      {"accented first letter", "\x85 la\r", "S>", "S> \x85 la\r\n"},
      // 72 - 2 = 70 characters; the blank at position 70 still counts.
      {"cut at the last blank within 71", words100, "S>",
       "S> " + std::string(60, 'a') + " " + std::string(8, 'b') + "\r\nS> " + std::string(30, 'c') + "\r\n"},
      {"a long word is cut at the width, nothing lost", word100, "S>",
       "S> " + std::string(70, 'w') + "\r\nS> " + std::string(30, 'w') + "\r\n"},
      {"a line of exactly the width fits", exact70 + "\rnext", "S>", "S> " + exact70 + "\r\nS> next\r\n"},
      {"a blank at the width ends the line", exact70 + " tail", "S>", "S> " + exact70 + "\r\nS> tail\r\n"},
      {"a quote string with no room quotes whole lines", word100, std::string(72, 'q'),
       std::string(72, 'q') + " " + word100 + "\r\n"},
  };
  // The case name is printed on a mismatch, and the remaining cases still run.
  for (const Case& c : cases) EXPECT_EQ(quoted(c.text, c.quote), c.expected) << c.name;
}

TEST(ReplyText, KludgeLinesQuotedWithAtOrLeftEmpty) {
  const std::string text = "\x01PID: Demo\rHi\r\x01PATH: 1/2\r";
  // Each kludge line still yields a line end, so the line count of the text is kept.
  EXPECT_EQ(quoted(text, "S>", false), "\r\nS> Hi\r\n\r\n");
  EXPECT_EQ(quoted(text, "S>", true), "S> @PID: Demo\r\nS> Hi\r\nS> @PATH: 1/2\r\n");
}

}  // namespace
}  // namespace reader
