#include "exchange/sent_marks.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_dir.h"

namespace exchange {
namespace {

TEST(SentMarks, ANoteReadsBackAsWrittenAndOneNotFinishedReadsAsNone) {
  platform::testing::ScratchDir scratch;
  SentMarks bundle{"/out/6b27a0e4.mo0", "/out dir/014c0064.flo", {{1, 0, false}, {0, 7, true, 25000}}, "", {}, "/home/point dir"};
  ASSERT_TRUE(writeSentMarks("a.pkt.sent", bundle));
  std::optional<SentMarks> read = readSentMarks("a.pkt.sent");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bundle, bundle.bundle);
  EXPECT_EQ(read->flow, bundle.flow);
  EXPECT_EQ(read->point, bundle.point);
  ASSERT_EQ(read->messages.size(), 2u);
  EXPECT_EQ(read->messages[0].count, 1);
  EXPECT_EQ(read->messages[1].message, 7);
  EXPECT_EQ(read->messages[1].count, 25000);
  EXPECT_TRUE(read->messages[1].kill);
  // A run no area can hold is no note of ours.
  platform::testing::writeHostFile("c.pkt.sent", "packet\n1 0 0 40000\nend\n");
  EXPECT_FALSE(readSentMarks("c.pkt.sent"));

  ASSERT_TRUE(writeSentMarks("b.pkt.sent", {"", "", {{2, 3, false}}, "/out/014c0064.flo", {"/a b/x.zip", "^/y"}, ""}));
  ASSERT_TRUE(readSentMarks("b.pkt.sent"));
  EXPECT_EQ(readSentMarks("b.pkt.sent")->point, "");  // as in a note written before the point was kept
  EXPECT_EQ(readSentMarks("b.pkt.sent")->bundle, "");
  EXPECT_EQ(readSentMarks("b.pkt.sent")->fileFlow, "/out/014c0064.flo");
  EXPECT_EQ(readSentMarks("b.pkt.sent")->fileLines, (std::vector<std::string>{"/a b/x.zip", "^/y"}));
  EXPECT_EQ(readSentMarks("b.pkt.sent")->messages.size(), 1u);
  // A note whose writing was stopped before its "end": its packet was never placed.
  std::string whole = platform::testing::readHostFile("b.pkt.sent");
  for (size_t length = 0; length + 1 < whole.size(); ++length) {
    platform::testing::writeHostFile("b.pkt.sent", whole.substr(0, length));
    EXPECT_FALSE(readSentMarks("b.pkt.sent")) << length;
  }
  EXPECT_FALSE(readSentMarks("missing.pkt.sent"));
}

}  // namespace
}  // namespace exchange
