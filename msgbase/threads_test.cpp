#include "msgbase/threads.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "msgbase/area_files.h"
#include "msgbase/open_area.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_file.h"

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

// Trees of random index links, circles and links to themselves among them,
// against the order put plainly: each tree whose first message answers none,
// in number order, each message before its answers and those in number
// order; then from each message still left, the same.
TEST(ThreadOrder, RandomLinksComeInTheOrderPutPlainly) {
  uint32_t state = 11;
  for (int round = 0; round < 40; ++round) {
    const int count = 1 + int(state % 300);
    std::vector<ThreadLinks> links(static_cast<size_t>(count));
    for (ThreadLinks& l : links) {
      state = state * 1103515245u + 12345u;
      if ((state >> 16) % 4 != 0) l.replyTo = int16_t((state >> 8) % uint32_t(count + 3));
    }
    std::vector<int> parent(size_t(count), -1);
    for (int m = 0; m < count; ++m)
      if (links[size_t(m)].replyTo > 0 && links[size_t(m)].replyTo < count && links[size_t(m)].replyTo != m)
        parent[size_t(m)] = links[size_t(m)].replyTo;
    std::vector<std::pair<int, int>> expected;
    std::vector<bool> placed(size_t(count), false);
    const auto visit = [&](const auto& self, int m, int depth) -> void {
      placed[size_t(m)] = true;
      expected.emplace_back(m, depth);
      for (int c = 0; c < count; ++c)
        if (parent[size_t(c)] == m && !placed[size_t(c)]) self(self, c, depth + 1);
    };
    for (int m = 0; m < count; ++m)
      if (parent[size_t(m)] < 0) visit(visit, m, 0);
    for (int m = 0; m < count; ++m)
      if (!placed[size_t(m)]) visit(visit, m, 0);
    ASSERT_EQ(rowsOf(threadOrder(links)), expected) << "round " << round;
  }
}

// The digest is of the value's characters alone, every one of them, at every
// length: not of bytes around it, and not blind to its last few.
TEST(ControlValueDigest, TakesEveryCharacterOfTheValueAndNothingAroundIt) {
  const std::string value = "2:332/100.7 0123456789abcdef";
  for (size_t length = 1; length <= value.size(); ++length) {
    SCOPED_TRACE(length);
    std::string a = "[", b = "{";
    a += value.substr(0, length);
    a += ']';
    b += value.substr(0, length);
    b += '}';
    const uint64_t digest = controlValueDigest(std::string_view(a).substr(1, length));
    EXPECT_EQ(digest, controlValueDigest(std::string_view(b).substr(1, length)));
    std::string changed = value.substr(0, length);
    changed.back() = '#';
    EXPECT_NE(digest, controlValueDigest(changed));
    changed = value.substr(0, length);
    changed.front() = '#';
    EXPECT_NE(digest, controlValueDigest(changed));
  }
  EXPECT_EQ(controlValueDigest(""), 0u);
}

class ThreadLinksTest : public testing::SampleBaseTest {};

// An index longer than an area can number (a damaged one) gives the trees of
// the messages that can be numbered.
TEST_F(ThreadLinksTest, AnIndexPastTheLastMessageNumberIsCutThere) {
  testing::writeTestArea(base, 1, 32769, 1, [](int) { return testing::TestMessage{}; });
  Result<std::vector<ThreadLinks>> links = readThreadLinks(base, 1);
  ASSERT_TRUE(links.ok());
  EXPECT_EQ(links->size(), 32767u);
  std::vector<ThreadLinks> longer = *links;
  longer.resize(40000);
  const std::vector<ThreadRow> order = threadOrder(longer);
  ASSERT_EQ(order.size(), 32767u);
  EXPECT_EQ(order.back().message, 32766);
}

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

// The links as the record decoder that every screen uses reads them, one
// message at a time: the first MSGID and REPLY of the control lines that start
// each whole text.
std::vector<ThreadLinks> linksReadOneByOne(Base& base, int area) {
  noteAreaFilesChanged(base);
  OpenArea handle = OpenArea::open(base, area).value();
  std::vector<ThreadLinks> links(size_t(handle.messageCount()));
  for (size_t m = 0; m < links.size(); ++m) {
    if (auto index = handle.indexRecord(int(m))) links[m].replyTo = index->replyTo;
    auto text = handle.textStart(int(m), kMaxUnpackedText);
    if (!text) {
      links[m].unreadable = true;
      continue;
    }
    const std::string_view rest = *text;
    for (size_t at = 0; at < rest.size() && rest[at] == '\x01';) {
      const size_t end = std::min(rest.find_first_of("\r\n\x8D", at), rest.size());
      std::string_view line = rest.substr(at, end - at);
      uint64_t* field = line.starts_with("\x01MSGID:")   ? &links[m].msgid
                        : line.starts_with("\x01REPLY:") ? &links[m].replyMsgid
                                                          : nullptr;
      if (field && *field == 0) {
        line.remove_prefix(7);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        *field = controlValueDigest(line);
      }
      at = end + 1;
      if (at < rest.size() && rest[at] == '\n') ++at;
    }
  }
  return links;
}

bool sameLinks(const std::vector<ThreadLinks>& a, const std::vector<ThreadLinks>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ThreadLinks& x, const ThreadLinks& y) {
    return x.replyTo == y.replyTo && x.msgid == y.msgid && x.replyMsgid == y.replyMsgid && x.unreadable == y.unreadable;
  });
}

// The links come out of the text file read in blocks exactly as out of each
// record read on its own, however the file is cut or its records damaged.
TEST_F(ThreadLinksTest, BlockReadingGivesTheLinksOfEachRecordReadAloneOnDamagedFiles) {
  const std::string manyLines = "\x01PATH: 332/100 332/1\r\x01TZUTC: 0100\r\x01" "CHRS: CP437 2\r\x01PID: Prova 1.0\r";
  std::vector<testing::TestMessage> messages;
  auto add = [&](std::string text, uint16_t method = kMethodPacked) {
    testing::TestMessage m;
    m.text = std::move(text);
    m.method = method;
    m.replyTo = int16_t(messages.size() % 3 == 2 ? 1 : 0);
    messages.push_back(m);
  };
  add("\x01MSGID: 2:332/1 0001\rCiao\r");
  add("\x01MSGID: 2:332/1 0002\r\x01REPLY: 2:332/1 0001\rRe\r");
  add(manyLines + "\x01MSGID: 2:332/1 0003\r\x01REPLY: 2:332/1 0002\rLate lines\r");       // past 64 packed bytes
  add("\x01X: " + std::string(2000, 'x') + "\r\x01MSGID:2:332/1 0004\r\x01MSGID: 2:332/1 0000\rLate\r");  // past the first block read
  add("\x01MSGID: 2:332/1 0005\n\x01REPLY: 2:332/1 0001\x8DPlain\r", kMethodPlain);
  add("\x01MSGID: 2:332/1 0006\r\x01REPLY: 2:332/1 0005", kMethodPlain);                    // no line after them
  add("\x01MSGID: 2:332/1 0007\r", 7);                                                     // stored in no known way
  for (const testing::TestMessage& m : messages) testing::appendTestMessage(base, 2, m);
  // Accented letters are escapes: in another area, one of them falls on the
  // end of the first stretch unpacked.
  for (int k = 40; k < 64; ++k) {
    testing::TestMessage m;
    m.text = "\x01MSGID: 2:332/1 1" + std::to_string(k) + "\r\x01X: " + std::string(size_t(k), 'x') +
             "\x8A\x85\r\x01REPLY: 2:332/1 0002\rBody\r";
    testing::appendTestMessage(base, 3, m);
  }

  auto expectSame = [&](const char* what, int area = 2) {
    SCOPED_TRACE(what);
    Result<std::vector<ThreadLinks>> links = readThreadLinks(base, area);
    ASSERT_TRUE(links.ok());
    ASSERT_TRUE(sameLinks(*links, linksReadOneByOne(base, area)));
  };
  expectSame("escapes", 3);
  expectSame("whole");
  const std::vector<ThreadLinks> whole = readThreadLinks(base, 2).value();
  EXPECT_NE(whole[2].msgid, 0u);
  EXPECT_EQ(whole[3].msgid, controlValueDigest("2:332/1 0004"));
  EXPECT_EQ(whole[4].replyMsgid, whole[0].msgid);

  // Records that point before the file, into the middle of another or past its end.
  const int64_t size = platform::fileSize(textFileName(base, 2)).value();
  for (int32_t offset : {-5, 3, int32_t(size - 3), int32_t(size + 100)}) {
    IndexRecord record = readIndexRecord(base, 2, 1);
    record.textOffset = offset;
    ASSERT_TRUE(rewriteIndexRecord(base, 2, 1, record).ok());
    expectSame("a damaged offset");
  }
  // The text file cut at every length.
  for (int64_t cut = size; cut-- > 0;) {
    platform::File text = platform::File::open(textFileName(base, 2), platform::FileMode::update);
    ASSERT_TRUE(text.truncate(cut));
    text.close();
    expectSame("cut");
  }
  // The index cut inside a record.
  platform::File index = platform::File::open(indexFileName(base, 2), platform::FileMode::update);
  ASSERT_TRUE(index.truncate(int64_t(messages.size()) * 10 - 4));
  index.close();
  expectSame("index cut");
}

}  // namespace
}  // namespace msgbase
