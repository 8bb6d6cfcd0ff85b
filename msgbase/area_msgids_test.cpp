/*
 * Appends messages to a test base, reads them back through forEachMessageIds and compares what the
 * callback delivered. A helper copies each set of values into strings of its own, because the
 * views end with the call. One test covers decoding, the other the refusals and how they differ
 * from an area without messages.
 */
#include "msgbase/area_msgids.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/area_files.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_path.h"

namespace msgbase {
namespace {

class AreaMsgidsTest : public testing::SampleBaseTest {};

struct Seen {
  std::string msgid, reply, split;
  bool unreadable = false;
  int replyTo = 0, nextReply = 0;
};

std::vector<Seen> seen(Base& base, int area) {
  std::vector<Seen> all;
  const Outcome read = forEachMessageIds(base, area, [&](int n, const MessageIds& ids) {
    // The number must equal the count collected so far, so numbering starts at 0 without gaps and
    // a position in the result is the message number.
    EXPECT_EQ(n, int(all.size()));
    all.push_back({std::string(ids.msgid), std::string(ids.reply), std::string(ids.splitLine), ids.unreadable,
                   ids.replyTo, ids.nextReply});
  });
  EXPECT_TRUE(read.ok()) << read.refusal().text;
  return all;
}

// Full values of the leading block (past an AREA line that bad mail keeps), the
// first of each keyword, and records that cannot be decoded marked.
TEST_F(AreaMsgidsTest, GivesTheFirstValuesOfTheLeadingBlockAndMarksUnreadableRecords) {
  struct Case {
    std::string text;
    uint16_t method;
    Seen expected;
  };
  // 310 characters, 10 of address and blank and 300 letters, so a value cut short on the way fails
  // the comparison.
  const std::string longValue = "2:332/100 " + std::string(300, 'a');
  // In the first case the blanks around the value are dropped and the second MSGID is ignored. In
  // the third a line of text comes first, so the MSGID after it does not count, yet the message is
  // readable. Method 7 marks the last one unreadable and its MSGID is not given.
  const std::vector<Case> cases = {
      {"\x01MSGID:  " + longValue + " \t\r\x01REPLY: 2:332/1 0002\r\x01MSGID: 2:332/1 9\rCiao\r", kMethodPacked,
       {longValue, "2:332/1 0002", ""}},
      {"AREA:IT.CHAT\r\n\x01MSGID: 2:332/1 0003\r\x01SPLIT: 30 Mar 90 11:12:34 @332/1       123   02/03 +\rX\r",
       kMethodPlain, {"2:332/1 0003", "", "SPLIT: 30 Mar 90 11:12:34 @332/1       123   02/03 +"}},
      {"Testo\r\x01MSGID: 2:332/1 0004\r", kMethodPacked, {}},
      {"\x01MSGID: 2:332/1 0005\r", 7, {"", "", "", true}},
  };
  for (const Case& c : cases) {
    testing::TestMessage m;
    m.text = c.text;
    m.method = c.method;
    m.replyTo = 3;
    testing::appendTestMessage(base, 1, m);
  }
  const std::vector<Seen> all = seen(base, 1);
  ASSERT_EQ(all.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i].msgid, cases[i].expected.msgid);
    EXPECT_EQ(all[i].reply, cases[i].expected.reply);
    EXPECT_EQ(all[i].split, cases[i].expected.split);
    EXPECT_EQ(all[i].unreadable, cases[i].expected.unreadable);
    // The link comes from the index record, so it is expected even for the message whose text
    // cannot be decoded.
    EXPECT_EQ(all[i].replyTo, 3);
  }
}

// An index that is there but cannot be read is not taken for an empty area.
TEST_F(AreaMsgidsTest, RefusesAnIndexThatCannotBeRead) {
  // A directory under the index's name exists but does not open as a file.
  std::filesystem::create_directory(platform::hostPath(indexFileName(base, 2)));
  EXPECT_FALSE(forEachMessageIds(base, 2, [](int, const MessageIds&) {}).ok());
  EXPECT_TRUE(seen(base, 3).empty());
  EXPECT_EQ(forEachMessageIds(base, 70, [](int, const MessageIds&) {}).status(), Status::noSuchArea);
}

}  // namespace
}  // namespace msgbase
