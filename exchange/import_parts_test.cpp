// Import of texts longer than a message of the base holds, and of parts of
// texts split elsewhere.
#include <gtest/gtest.h>

#include "exchange/testing/import_run.h"
#include "exchange/text_parts.h"
#include "msgbase/control_lines.h"
#include "msgbase/message_fetch.h"

namespace exchange {
namespace {

using namespace exchange::testing;

using ImportPartsTest = ImportRunTest;

// Numbers every line, so that a piece lost, doubled or out of order changes the joined text, and
// stops with the first line that brings the body to 64 KB, which the test below expects in three
// parts. The bytes \x85 and \x82 are accented letters in code page 437.
std::string longBody() {
  std::string body;
  for (int n = 0; body.size() < 64 * 1024; ++n) body += "riga " + std::to_string(n) + " del testo lungo, citt\x85 e perch\x82\r";
  return body;
}

TEST_F(ImportPartsTest, ALongTextIsStoredInPartsThatEachShowTheSenderAndArriveOnce) {
  const msgbase::NetAddress sender{2, 335, 1, 4};
  PackedMessage echo = echomailFrom("IT.CHAT", longBody(), "2:335/1.4 5f00aa01");
  echo.text.replace(echo.text.find("(2:332/100)"), 11, "(2:335/1.4)");
  // The literal is broken before FMPT because F is a hex digit and would be read into the \x01
  // escape. That line gives point 4, which with net 335 and node 1 set below makes the sender
  // 2:335/1.4.
  PackedMessage net = netmailTo("Mario Rossi", kPoint, "\x01MSGID: 2:335/1.4 5f00aa02\r\x01" "FMPT 4\r" + longBody());
  net.text.replace(net.text.find("2:332/100\r"), 9, "2:335/1");
  net.origNet = 335;
  net.origNode = 1;
  // There are no seconds here; the SPLIT lines are expected to show them as 00.
  net.dateTime = "Sun 20 Dec 26 06:30";

  ImportSummary s = importPacket({echo, net});
  EXPECT_EQ(s.messages, 2) << err.text();
  struct Case {
    int area;
    const char* date;
    std::string text;  // as it goes into the base whole
    std::string tail;  // what ends every part but the last
  } cases[] = {{1, "20 Dec 26 06:25:59", echo.text.substr(echo.text.find('\r') + 1), "\r * Origin: Boss (2:335/1.4)\r"},
               {0, "20 Dec 26 06:30:00", net.text, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    const auto stored = storedMessages(base, c.area);
    ASSERT_EQ(stored.size(), 3u);
    // Stored and read back, the parts join into the text byte for byte.
    std::string joined;
    // What stands before the SPLIT line is repeated in each later part, so the join keeps it from
    // the first part only.
    const std::string head = stored[0].text.substr(0, stored[0].text.find("\x01SPLIT: "));
    for (size_t i = 0; i < stored.size(); ++i) {
      std::string part = stored[i].text;
      part.erase(part.find("\x01SPLIT: "), kSplitLineLength + 2);
      if (i > 0) part.erase(0, head.size());
      // The last part keeps its origin line, which belongs to the whole text.
      if (i + 1 < stored.size()) part.resize(part.size() - c.tail.size());
      joined += part;
    }
    EXPECT_EQ(joined, c.text);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const msgbase::FetchedMessage m = msgbase::fetchMessage(base, c.area, i);
      EXPECT_EQ(m.fromAddress.address, sender);
      EXPECT_EQ(m.subject.substr(0, 6), "[" + std::to_string(i + 1) + "/3] ");
      const std::string split = std::string(*msgbase::controlValue(m.text, "SPLIT:"));
      // The SPLIT value is read by fixed columns: the date in the first 18 characters, an address
      // from 19, the part from 38, such as 02/03 for the second.
      EXPECT_EQ(split.substr(0, 18), c.date);
      EXPECT_EQ(split.substr(19, 10), "@332/100.7");
      EXPECT_EQ(split.substr(38, 5), "0" + std::to_string(i + 1) + "/03");
      EXPECT_TRUE(msgbase::controlValue(m.text, "MSGID:")->starts_with("2:335/1.4 "));
    }
  }

  // The same mail again: each message is a dupe as a whole, its parts included.
  s = importPacket({echo, net});
  EXPECT_EQ(s.dupes, 2);
  EXPECT_EQ(storedMessages(base, 1).size(), 3u);
  EXPECT_EQ(storedMessages(base, 0).size(), 3u);
}

TEST_F(ImportPartsTest, PartsSplitElsewhereAreNotDupesOfEachOtherButOfThemselves) {
  // Both parts carry one MSGID and differ in their SPLIT lines, so the MSGID alone would make the
  // second a dupe of the first.
  auto part = [](int n) {
    return echomailFrom("IT.CHAT",
                        "\x01SPLIT: 19 Dec 26 10:00:00 @335/1       123   0" + std::to_string(n) +
                            "/02 +++++++++++\rparte " + std::to_string(n) + "\r",
                        "2:335/1 77");
  };
  EXPECT_EQ(importPacket({part(1), part(2)}).messages, 2) << err.text();
  EXPECT_EQ(storedMessages(base, 1).size(), 2u);
  // The order is reversed, so each part has to be recognised whichever comes first.
  EXPECT_EQ(importPacket({part(2), part(1)}).dupes, 2);
  EXPECT_EQ(storedMessages(base, 1).size(), 2u);
}

}  // namespace
}  // namespace exchange
