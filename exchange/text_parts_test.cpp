/*
 * Splits generated texts and puts the parts back together, checking that nothing is lost and that
 * each part reads as a message of its own. Sample bodies come from a line generator, each part's
 * SPLIT line is taken apart by fixed columns, and what remains is stripped of its repeated head
 * and tail before being joined. The rejoined text must equal the input, so an error in cutting,
 * repeating or marking shows up as a difference. Subject marking and date conversion are checked
 * against fixed tables.
 */
#include "exchange/text_parts.h"

#include <gtest/gtest.h>

#include "msgbase/control_lines.h"
#include "msgbase/pack.h"

namespace exchange {
namespace {

const SplitMark kMark{"20 Dec 26 06:25:59", "332/100.7"};
constexpr size_t kLimit = msgbase::kMaxUnpackedText;

// Whole lines are added until `bytes` is reached, so the result may run over by up to one line
// with its end. The number and the changing fill letter make lines differ, so a lost or swapped
// piece cannot go unnoticed in the joined text.
std::string lines(size_t bytes, size_t lineLength, const std::string& end) {
  std::string body;
  for (size_t n = 0; body.size() < bytes; ++n) {
    std::string line = "line " + std::to_string(n) + " ";
    line.resize(lineLength, char('a' + n % 26));
    body += line + end;
  }
  return body;
}

// The SPLIT line of a part, read by its columns; the part's text without it.
struct ReadSplit {
  std::string date, station, number;
  int part = 0, total = 0;
  std::string rest;
};
ReadSplit readSplitLine(const std::string& text) {
  ReadSplit r;
  auto line = msgbase::findControlLine(text, "SPLIT:");
  // The ASSERT macros need a void function, so each precondition is an EXPECT followed by an early
  // return; the fixed-column reads below must not run on a short line.
  EXPECT_TRUE(line);
  if (!line) return r;
  // Starting after the 0x01 makes index 0 the S of SPLIT, the origin from which the columns are
  // counted.
  const std::string s = text.substr(line->start + 1, line->end - line->start - 1);
  EXPECT_EQ(s.size(), kSplitLineLength) << s;
  if (s.size() != kSplitLineLength) return r;
  EXPECT_EQ(s.substr(0, 7), "SPLIT: ");
  EXPECT_EQ(s[25], ' ');
  EXPECT_EQ(s[26], '@');
  EXPECT_EQ(s[44], ' ');
  EXPECT_EQ(s[47], '/');
  EXPECT_EQ(s.substr(50), " +++++++++++");
  r.date = s.substr(7, 18);
  r.station = s.substr(27, 12);
  r.number = s.substr(39, 5);
  r.part = std::stoi(s.substr(45, 2));
  r.total = std::stoi(s.substr(48, 2));
  EXPECT_EQ(text[line->end], '\r');
  // Drops everything from the 0x01 through the CR, leaving the head directly followed by the
  // part's share of the text and its tail.
  r.rest = text.substr(0, line->start) + text.substr(line->end + 1);
  return r;
}

TEST(TextParts, LongTextsSplitIntoMarkedPartsThatJoinBackByteForByte) {
  const std::string msgid = "\x01MSGID: 2:335/1.4 12ab34cd\r";
  const std::string origin = " * Origin: Somewhere far (2:335/1.4)";
  // The origin line stands between other lines on purpose: only it may be repeated in the tails,
  // while SEEN-BY and PATH stay part of the text proper.
  const std::string trailer = "---\r" + origin + "\rSEEN-BY: 332/100\r\x01PATH: 332/100\r";
  struct Case {
    const char* name;
    std::string text;
    bool atLineEnds;  // every part but the last ends at a line end
  };
  const std::vector<Case> cases = {
      {"short lines", msgid + "\x01PID: X 1\r" + lines(64 * 1024, 70, "\r") + trailer, true},
      {"CR LF lines", msgid + lines(64 * 1024, 70, "\r\n") + trailer, true},
      {"one long line", msgid + std::string(64 * 1024, 'w') + "\r" + trailer, false},
      {"paragraphs longer than half a part", msgid + lines(64 * 1024, 20000, "\r") + trailer, false},
      {"one byte too long", msgid + lines(kLimit - msgid.size() - trailer.size(), 50, "\r").substr(0, kLimit + 1 - msgid.size() - trailer.size()) + trailer, true},
      {"bad echomail, AREA line kept", "AREA:NOWHERE\r" + msgid + lines(40000, 60, "\r") + trailer, true},
      {"no origin line", msgid + lines(40000, 60, "\r"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> parts = splitIntoParts(c.text, kMark, kLimit);
    ASSERT_GE(parts.size(), 2u);
    // Whatever precedes the first SPLIT line is the repeated head; in the AREA case that includes
    // the AREA line.
    const std::string head = parts[0].substr(0, parts[0].find("\x01SPLIT:"));
    const std::string tail = c.text.find(" * Origin:") == std::string::npos ? "" : "\r" + origin + "\r";
    std::string joined;
    std::string number;
    for (size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE(i);
      const std::string& part = parts[i];
      EXPECT_LE(part.size(), kLimit);
      ReadSplit split = readSplitLine(part);
      EXPECT_EQ(split.date, kMark.date);
      // Nine characters padded with three blanks to the twelve-column field.
      EXPECT_EQ(split.station, "332/100.7   ");
      EXPECT_EQ(split.part, int(i + 1));
      EXPECT_EQ(split.total, int(parts.size()));
      if (i == 0) number = split.number;
      EXPECT_EQ(split.number, number);
      EXPECT_NE(number.find_first_of("0123456789"), std::string::npos);
      // Every part is the original's: its MSGID, and the sender where a reader looks for it.
      ASSERT_TRUE(part.starts_with(head));
      EXPECT_EQ(msgbase::controlValue(part, "MSGID:"), "2:335/1.4 12ab34cd");
      if (!tail.empty()) {
        EXPECT_EQ(msgbase::originLineAddress(part), (msgbase::NetAddress{2, 335, 1, 4}));
        EXPECT_EQ(msgbase::lastParenthesisSender(part)->address.address, (msgbase::NetAddress{2, 335, 1, 4}));
      }
      // Part one keeps its head, since that is the text's own; later copies are removed, as are
      // the tails of all but the last part.
      std::string body = split.rest;
      if (i > 0) body.erase(0, head.size());
      if (i + 1 < parts.size()) {
        ASSERT_TRUE(body.ends_with(tail));
        body.resize(body.size() - tail.size());
        if (c.atLineEnds) {
          EXPECT_TRUE(body.ends_with("\r") || body.ends_with("\n")) << body.substr(body.size() - 20);
        }
        // `joined` plus `body` is the position where the next part begins in the original, so an
        // LF there after a CR means the cut fell inside a pair.
        EXPECT_FALSE(body.ends_with("\r") && c.text[joined.size() + body.size()] == '\n') << "a CR LF pair cut";
      }
      joined += body;
    }
    EXPECT_EQ(joined, c.text);
  }
}

TEST(TextParts, TextsThatFitStayWholeAndAHugeHeadIsNotRepeated) {
  // Exactly at the limit, the largest size that must come back unsplit.
  const std::string fits(kLimit, 'x');
  EXPECT_EQ(splitIntoParts(fits, kMark, kLimit), std::vector<std::string>{fits});

  // A third of the limit exceeds the quarter allowed for a repeated head, so the splitter treats
  // the head as empty and cuts through it like ordinary text.
  std::string kludges;
  while (kludges.size() < kLimit / 3) kludges += "\x01X-NOISE: " + std::string(60, 'n') + "\r";
  const std::string text = "\x01MSGID: 1:1/1 1\r" + kludges + std::string(40000, 'b');
  const std::vector<std::string> parts = splitIntoParts(text, kMark, kLimit);
  ASSERT_EQ(parts.size(), 2u);
  std::string joined;
  for (const std::string& part : parts) {
    EXPECT_LE(part.size(), kLimit);
    EXPECT_TRUE(part.starts_with("\x01SPLIT: "));
    // Skips the 0x01, the 62 columns and the CR; with no origin line there is no tail to remove.
    joined += part.substr(kSplitLineLength + 2);
  }
  EXPECT_EQ(joined, text);
}

TEST(TextParts, SubjectsAndDates) {
  EXPECT_EQ(partSubject("Prova", 2, 3, 71), "[2/3] Prova");
  // The mark takes 8 of the 71 characters, leaving 63 for the subject.
  EXPECT_EQ(partSubject(std::string(80, 's'), 10, 12, 71), "[10/12] " + std::string(63, 's'));
  // A limit shorter than the mark cuts the mark itself.
  EXPECT_EQ(partSubject("x", 1, 2, 3), "[1/");

  // A leading weekday is dropped and missing seconds become 00. "0:00" is refused because a time
  // must have five or eight characters; the lower-case month beside it is not the reason.
  const std::pair<const char*, const char*> dates[] = {
      {"07 Mar 94  14:03:59", "07 Mar 94 14:03:59"},
      {"Mon  7 Mar 94 14:03", "07 Mar 94 14:03:00"},
      {"1 dec 26 0:00", ""},
      {"31 Foo 94  14:03:59", ""},
      {"07 Mar 94  25:03:59", ""},
      {"", ""},
      {"07 Mar", ""},
  };
  for (const auto& [text, expected] : dates) {
    EXPECT_EQ(splitDateOf(text), expected) << text;
  }
}

}  // namespace
}  // namespace exchange
