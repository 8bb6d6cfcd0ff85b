/*
 * Checks lineEnd against a plain character search, then the keyword, address and sender rules
 * against short literal texts. One text is read by several rules to show where they part, and
 * tables of cases cover the edges of single rules. The optional results keep a missing line
 * (nullopt) apart from one with an empty value (""). The table loops stream each case's text, so a
 * failure names its row.
 */
#include "msgbase/control_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace msgbase {
namespace {

using Value = std::optional<std::string_view>;

// Each of the three line ends at every position of texts of every length up to
// past two wide steps, from every start: found as a plain look for the first.
TEST(ControlLines, LineEndAtEveryPosition) {
  for (const char end : {'\r', '\n', '\x8D'})
    for (size_t size = 0; size <= 40; ++size)
      for (size_t at = 0; at <= size; ++at) {
        // With SSE2, 39 bytes read from 0 take two steps of sixteen and leave seven for the last
        // partial word; other sizes and starts reach the step of eight.
        std::string text(size, 'a');
        // 0x8C is one below the soft break, and 0x0C and 0x0E lie on either side of CR, so a word
        // comparison that also marked neighbours would stop too early. The min shortens the run
        // for texts under three bytes.
        text.replace(0, std::min<size_t>(size, 3), "\x8C\x0E\x0C", std::min<size_t>(size, 3));  // near misses
        // When `at` equals `size` the text keeps no line end, and the expected answer is its size.
        if (at < size) text[at] = end;
        for (size_t from = 0; from <= size; ++from)
          ASSERT_EQ(lineEnd(text, from), std::min(text.find_first_of("\r\n\x8D", from), size))
              << int(uint8_t(end)) << " " << size << " " << at << " " << from;
      }
}

// One text read by each rule: the rules differ on where a line may stand.
TEST(ControlLines, EachRuleFindsItsOwnLine) {
  const std::string_view text =
      "\x01PID: x\r\n\x01MSGID: lead\rsays MSGID: inline\r\x01MSGID:  1:2/3 abc \t\r\x01REPLY: r\x8D\x01MSGID: last\r";
  EXPECT_EQ(controlValue(text, "MSGID:"), Value("lead"));
  EXPECT_EQ(controlValue(text, "REPLY:"), Value("r"));
  EXPECT_EQ(firstMsgidValue(text), Value("lead"));
  // Offset 22 skips the PID line with its CR LF (9 bytes) and the first MSGID line with its CR
  // (13). The rest starts with "says", so only the search that ignores line starts finds "inline".
  EXPECT_EQ(firstMsgidValue(text.substr(22)), Value("inline"));  // inside a line
  EXPECT_EQ(controlValue(text.substr(22), "MSGID:"), Value("1:2/3 abc"));

  std::vector<std::string_view> leading;
  EXPECT_TRUE(leadingControlLines(text, [&](std::string_view line) { leading.push_back(line); }));
  // The block stops at "says", so the control lines further down are not reported.
  EXPECT_EQ(leading, (std::vector<std::string_view>{"\x01PID: x", "\x01MSGID: lead"}));
  leading.clear();
  // The cut line is still passed on, although the result is false because the text ended inside
  // the block.
  EXPECT_FALSE(leadingControlLines("\x01PID: x\r\x01MSGID: cut", [&](std::string_view line) { leading.push_back(line); }));
  EXPECT_EQ(leading.size(), 2u);

  EXPECT_EQ(textAfterFirst("body\x01TOPT 5\r", "\x01TOPT "), Value("5\r"));
  EXPECT_EQ(textAfterFirst("body", "\x01TOPT "), std::nullopt);
}

TEST(ControlLines, ControlValueWantsTheKeywordAtALineStart) {
  // The keyword searched for includes its colon, which is why "MSGIDX:" does not match.
  struct Case {
    std::string_view text;
    Value value;
  } cases[] = {
      {"MSGID: not a control line\r", std::nullopt},
      {"a \x01MSGID: inside a line\r", std::nullopt},
      {"a\n\x01MSGID: after LF", "after LF"},
      {"a\x8D\x01MSGID: after a soft break\r", "after a soft break"},
      {"\x01MSGIDX: other keyword\r", std::nullopt},
      {"\x01MSGID:", ""},
      {"\x01MSGID: \r", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(controlValue(c.text, "MSGID:"), c.value) << c.text;

  // The whole line, for replacing it in place.
  const std::string_view text = "AREA:X\n\x01" "CHRS: CP850 2\nbody";
  // The line starts at 7, after "AREA:X" and its LF, and ends at 21, on the next LF. That LF lies
  // outside the range, so a replacement keeps it.
  const std::optional<ControlLine> line = findControlLine(text, "CHRS:");
  ASSERT_TRUE(line);
  // The literal is split because the C of CHRS would otherwise be read as another hex digit of the
  // escape.
  EXPECT_EQ(text.substr(line->start, line->end - line->start), "\x01" "CHRS: CP850 2");
}

TEST(ControlLines, FirstMsgidValueEndsAtTheLine) {
  // The first four rows end the line with CR, the soft break, LF and the end of the text.
  struct Case {
    std::string_view text;
    Value value;
  } cases[] = {
      {"\x01MSGID: 9:8/7 1a2b3c4d\rrest", "9:8/7 1a2b3c4d"},
      {"\x01MSGID: 9:8/7 ab\x8Drest", "9:8/7 ab"},
      {"\x01MSGID: 9:8/7 ab\nrest", "9:8/7 ab"},
      {"\x01MSGID: 9:8/7 ab", "9:8/7 ab"},
      {"\x01MSGID:x9:8/7", "9:8/7"},  // whatever follows the keyword is skipped
      {"text\x01MSGID:", ""},
      {"\x01MSGID:\rHello", ""},
      {"no id here", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(firstMsgidValue(c.text), c.value) << c.text;
}

TEST(ControlLines, AddressesInTheirShortAndLongForms) {
  // The base has point 3 so that a point wrongly inherited would show: "333/1" must give point 0.
  const NetAddress base{2, 332, 100, 3};
  struct Case {
    const char* text;
    std::optional<NetAddress> address;
  };
  for (Case c : {Case{"2:332/100.7@fidonet", NetAddress{2, 332, 100, 7}}, Case{"1:123/4", NetAddress{1, 123, 4, 0}},
                 Case{"333/1", NetAddress{2, 333, 1, 0}}, Case{"101", NetAddress{2, 332, 101, 0}},
                 Case{".5", NetAddress{2, 332, 100, 5}}, Case{"", std::nullopt}, Case{"2:", std::nullopt},
                 Case{"2:332", std::nullopt}, Case{"99999:1/1", std::nullopt}, Case{"1:1/1.", std::nullopt}}) {
    EXPECT_EQ(parseNetAddress(c.text, base), c.address) << c.text;
  }
  EXPECT_EQ(formatCompactAddress({2, 332, 100, 0}), "2:332/100");
  EXPECT_EQ(formatCompactAddress({2, 332, 100, 7}), "2:332/100.7");

  auto area = splitAreaLine("AREA: it.chat \rbody");
  ASSERT_TRUE(area);
  EXPECT_EQ(area->tag, "IT.CHAT");
  EXPECT_EQ(area->rest, "body");
  EXPECT_EQ(splitAreaLine("\x01" "AREA:X")->rest, "");
  // An AREA line counts only at the very start, so this text is netmail.
  EXPECT_FALSE(splitAreaLine("body\rAREA:X\r"));
}

// The two ways to the sender of echomail: the origin line's last parentheses,
// or whatever follows the text's last "(".
TEST(ControlLines, OriginSenders) {
  EXPECT_EQ(originLineAddress("x\r * Origin: a (b) (2:332/100.7)\r"), (NetAddress{2, 332, 100, 7}));
  EXPECT_EQ(originLineAddress("x\r * Origin: a (2:332/100.7)\rlater (1:1/1)\r"), (NetAddress{2, 332, 100, 7}));
  // The parentheses on the following line are not borrowed for an origin line that has none.
  EXPECT_EQ(originLineAddress("x\r * Origin: no address\r(1:1/1)"), std::nullopt);

  // The row "(5)" gives zone 5, whereas parseNetAddress takes a lone number for the node.
  struct Case {
    std::string_view text;
    NetAddress address;
    std::string_view domain;
  } cases[] = {
      {" * Origin: x (2:332/100.7@testnet)\r", {2, 332, 100, 7}, "testnet"},
      {" * Origin: x (2:332/100)\r", {2, 332, 100, 0}, ""},
      {" * Origin: (1:1/1) then (2:332/100.7)\r", {2, 332, 100, 7}, ""},
      {" * Origin: x (5)", {5, 0, 0, 0}, ""},
      {" * Origin: x (2:332/100).5", {2, 332, 100, 0}, ""},  // a "." after the ")" is no point
  };
  for (const Case& c : cases) {
    const std::optional<ParenthesisSender> sender = lastParenthesisSender(c.text);
    ASSERT_TRUE(sender) << c.text;
    EXPECT_FALSE(sender->internetAddress) << c.text;
    EXPECT_EQ(sender->address.address, c.address) << c.text;
    EXPECT_EQ(sender->address.domain.str(), c.domain) << c.text;
  }
  const std::optional<ParenthesisSender> internet = lastParenthesisSender(" * Origin: x (joe@example.org)\r");
  ASSERT_TRUE(internet);
  EXPECT_EQ(internet->internetAddress, "joe@example.org");
  EXPECT_FALSE(lastParenthesisSender("no parenthesis"));
  EXPECT_FALSE(lastParenthesisSender("(no number)"));
}

}  // namespace
}  // namespace msgbase
