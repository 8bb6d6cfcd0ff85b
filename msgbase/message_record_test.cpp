/*
 * Checks record reading at two levels: the header-text reader on hand-made byte streams, and whole
 * records appended to a sample area and read back through its index. The fixture's read helper
 * takes the offset from the index record and hands it to readMessageRecord, so the index and the
 * text file must agree. The last test passes offsets and shortened files directly, and expects
 * either a program exit or a text that is merely shorter.
 */
#include "msgbase/message_record.h"

#include <gtest/gtest.h>

#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::File;
using platform::FileMode;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::appendTestMessage;
using testing::SampleBaseTest;
using testing::TestMessage;

TEST(ReadHeaderText, StopsAtZeroCountOrEnd) {
  platform::testing::ScratchDir scratch;
  struct Case {
    std::string bytes;
    size_t count;
    bool skip;
    int result;
    std::string text;
    int nextByte;  // what the stream gives next
  } cases[] = {
      {std::string("short\0next", 10), 20, true, 0, "short", 'n'},
      {std::string("exactly\0n", 9), 7, true, -1, "exactly", 'n'},  // the zero is skipped
      {std::string("toolongtext\0n", 13), 4, true, -1, "tool", 'n'},
      {std::string("toolongtext\0n", 13), 4, false, -1, "tool", 'o'},
      {"unterminated", 20, true, -1, "unterminated", -1},
      {"", 20, true, -1, "", -1},
  };
  // Each case is written as "t" and opened as "T", so the open relies on file names matching
  // regardless of case.
  for (const Case& c : cases) {
    writeHostFile("t", c.bytes);
    File in = File::open("T", FileMode::read);
    // The stale start value shows that the text is replaced, not appended to, even when the stream
    // is empty.
    std::string text = "stale";
    EXPECT_EQ(readHeaderText(text, in, c.count, c.skip), c.result) << c.bytes;
    EXPECT_EQ(text, c.text);
    // The next byte shows where reading stopped. With "toolongtext" cut at 4, skipping leaves the
    // stream at 'n' after the zero; without it the fifth character, 'o', comes next.
    EXPECT_EQ(in.getByte(), c.nextByte) << c.bytes;
  }
}

class MessageRecordTest : public SampleBaseTest {
 protected:
  MessageRecord read(int area, int message) {
    File text = File::open(textFileName(base, area), FileMode::read);
    return readMessageRecord(base, text, readIndexRecord(base, area, message).textOffset);
  }
};

TEST_F(MessageRecordTest, ReadsPackedAndPlainRecords) {
  TestMessage packed;
  packed.text = "Ciao a tutti, che bella giornata!\r\x8D";
  appendTestMessage(base, 1, packed);
  TestMessage plain;
  plain.method = kMethodPlain;
  plain.subject = std::string(80, 's');  // longer than a subject may be
  plain.text = "plain text\r";
  appendTestMessage(base, 1, plain);

  MessageRecord first = read(1, 0);
  EXPECT_EQ(first.header.method, kMethodPacked);
  EXPECT_EQ(first.date, "01 Jan 95  10:00:00");
  EXPECT_EQ(first.toName, "Mario Rossi");
  EXPECT_EQ(first.fromName, "Luca Bianchi");
  EXPECT_EQ(first.subject, "Prova");
  EXPECT_EQ(first.text, "Ciao a tutti, che bella giornata!\r");  // the soft break vanishes

  MessageRecord second = read(1, 1);
  EXPECT_EQ(second.subject, std::string(72, 's'));  // cut, the rest skipped
  EXPECT_EQ(second.text, "plain text\r");
}

TEST_F(MessageRecordTest, DamagedRecordsGetDefinedResults) {
  appendTestMessage(base, 1, {});
  std::string whole = readHostFile("msg/MPKT0001.VYN");
  File text = File::open(textFileName(base, 1), FileMode::read);

  auto fatalText = [&](int32_t offset) -> std::string {
    // The exit arrives as an exception, so its message can be compared; "returned" marks an offset
    // that was wrongly accepted.
    try {
      readMessageRecord(base, text, offset);
    } catch (const platform::ProgramExit& exit) {
      return exit.errorText();
    }
    return "returned";
  };
  // Beyond the end, before the start, or an unknown method: no header to trust.
  EXPECT_EQ(fatalText(int32_t(whole.size()) + 100), "unknown compression method\a\n");
  EXPECT_EQ(fatalText(-5), "unknown compression method\a\n");
  EXPECT_EQ(fatalText(3), "unknown compression method\a\n");

  // Cut at every length inside the texts: the record reads up to the cut.
  for (size_t cut = kMessageHeaderSize; cut < whole.size(); ++cut) {
    writeHostFile("msg/cut.vyn", whole.substr(0, cut));
    File shortFile = File::open("MSG\\CUT.VYN", FileMode::read);
    MessageRecord record = readMessageRecord(base, shortFile, 0);
    // A cut may lose characters but must not invent any, so the five characters of the whole text
    // bound the result at every length.
    EXPECT_LE(record.text.size(), std::string("Ciao\r").size());
  }
}

}  // namespace
}  // namespace msgbase
