#include "msgbase/threads.h"

#include <gtest/gtest.h>

#include "msgbase/testing/test_base.h"

namespace msgbase {
namespace {

std::vector<std::pair<int, int>> rowsOf(const std::vector<ThreadRow>& order) {
  std::vector<std::pair<int, int>> rows;
  for (const ThreadRow& r : order) rows.emplace_back(r.message, r.depth);
  return rows;
}

TEST(ThreadOrder, TreesByLinksThenByMsgidAndDamagedLinksStandAlone) {
  const uint64_t x = controlValueDigest("2:332/100 0001");
  const std::vector<ThreadLinks> area = {
      {0, 0, 0},   // 0 starts a discussion
      {0, 0, 0},   // 1 starts one too: a link to message 0 cannot be stored, 0 means none
      {1, 0, 0},   // 2 answers 1
      {0, x, 0},   // 3 starts another, with a MSGID
      {0, 0, x},   // 4 answers 3 by its REPLY line alone
      {3, 0, 0},   // 5 answers 3 by its link, after 4
      {6, 0, 0},   // 6 links to itself
      {8, 0, 0},   // 7 and 8 link to each other
      {7, 0, 0},
      {40, 0, controlValueDigest("nowhere")},  // 9: a link past the area, a REPLY to no MSGID
  };
  EXPECT_EQ(rowsOf(threadOrder(area)),
            (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}, {9, 0}, {7, 0}, {8, 1}}));
  EXPECT_TRUE(threadOrder({}).empty());
}

class ThreadLinksTest : public testing::SampleBaseTest {};

TEST_F(ThreadLinksTest, ReadsIndexLinksAndTheControlLinesOfEachText) {
  testing::TestMessage root;
  root.text = "\x01MSGID: 2:332/100.7 0001\r\x01PID: X\rCiao\r";
  testing::appendTestMessage(base, 1, root);
  testing::TestMessage answer;
  answer.text = "\x01MSGID: 2:332/1 0002\r\x01REPLY: 2:332/100.7 0001 \rRisposta\r";
  answer.replyTo = 0;
  testing::appendTestMessage(base, 1, answer);
  testing::TestMessage linked;
  linked.replyTo = 1;
  linked.text = "Testo \x01MSGID: not a control line\r";
  testing::appendTestMessage(base, 1, linked);

  testing::TestMessage plain;  // stored unpacked, answering by its REPLY line
  plain.method = kMethodPlain;
  plain.text = "\x01REPLY: 2:332/1 0002\rTesto\r";
  testing::appendTestMessage(base, 1, plain);
  testing::TestMessage damaged;  // stored in no known way: only its link counts
  damaged.method = 7;
  damaged.replyTo = 3;
  damaged.text = "\x01MSGID: 2:332/100.7 0001\r";
  testing::appendTestMessage(base, 1, damaged);

  Result<std::vector<ThreadLinks>> links = readThreadLinks(base, 1);
  ASSERT_TRUE(links.ok());
  ASSERT_EQ(links->size(), 5u);
  EXPECT_EQ((*links)[0].msgid, controlValueDigest("2:332/100.7 0001"));
  EXPECT_EQ((*links)[1].replyMsgid, (*links)[0].msgid);
  EXPECT_EQ((*links)[2].replyTo, 1);
  EXPECT_EQ((*links)[2].msgid, 0u);
  EXPECT_EQ((*links)[4].msgid, 0u);
  EXPECT_EQ(rowsOf(threadOrder(*links)),
            (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}}));
  EXPECT_EQ(readThreadLinks(base, 5).status(), Status::noSuchArea);
}

}  // namespace
}  // namespace msgbase
