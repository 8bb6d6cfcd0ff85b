#include "exchange/dupe_history.h"

#include <gtest/gtest.h>

#include "exchange/import.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_dir.h"

namespace exchange {
namespace {

using testing::echomailFrom;
using testing::packetBytes;

class DupeHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::makePoint(base); }
  ImportSummary runImport(const std::vector<PackedMessage>& mail) {
    platform::testing::writeHostFile("in/00000001.pkt", packetBytes(mail));
    msgbase::Base run;
    run.err = run.out = err.stream();
    msgbase::openBase(run, msgbase::kWholeBase);
    ImportSummary summary = importMail(run, {});
    msgbase::closeAreaTable(run);
    return summary;
  }
  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream err;
  msgbase::Base base;
};

// A bucket keeps its latest digests, newest first; the file never grows past
// its buckets.
TEST_F(DupeHistoryTest, ABucketForgetsItsOldestDigestAndTheFileStaysBounded) {
  DupeHistory history(base);
  const uint64_t bucket = uint64_t(77) << 40;
  for (uint64_t d = 1; d <= DupeHistory::kSlots + 1; ++d) ASSERT_TRUE(history.remember(bucket | d));
  EXPECT_EQ(history.holds(bucket | 1), false);
  for (uint64_t d = 2; d <= DupeHistory::kSlots + 1; ++d) EXPECT_EQ(history.holds(bucket | d), true);
  ASSERT_TRUE(history.remember(uint64_t(DupeHistory::kBuckets - 1) << 40 | 5));
  EXPECT_EQ(platform::fileSize(msgbase::baseFile(base, "Dupes.Vyn")),
            int64_t(DupeHistory::kBuckets * DupeHistory::kSlots * 8));
}

// Mail written here gets its MSGID on export, outside the history: coming
// back as an echo it is still a dupe. Another station's MSGID that only the
// area holds (not imported here) is taken as new.
TEST_F(DupeHistoryTest, MailWrittenHereComingBackIsADupe) {
  for (const char* msgid : {"2:332/100.7 0000abcd", "2:332/101 00001234"}) {
    msgbase::testing::TestMessage ours;
    ours.text = std::string("\x01MSGID: ") + msgid + "\rCiao\r";
    msgbase::testing::appendTestMessage(base, 1, ours);
  }
  const ImportSummary s = runImport({echomailFrom("IT.CHAT", "echo\r", "2:332/100.7 0000abcd"),
                                     echomailFrom("IT.CHAT", "other\r", "2:332/101 00001234")});
  EXPECT_EQ(s.dupes, 1);
  EXPECT_EQ(s.messages, 1);
  EXPECT_EQ(runImport({echomailFrom("IT.CHAT", "other again\r", "2:332/101 00001234")}).dupes, 1);
}

}  // namespace
}  // namespace exchange
