/*
 * Checks the status and attribute operations against the files they leave on disk. The fixture
 * puts two messages into area 1, and the tests change them through the operations, then read the
 * index record and the header back or compare whole files byte for byte. Confirmations are read
 * from the captured output, refusals through programExitOf. Further tests write index files by
 * hand to reach counts and positions that the two messages cannot give.
 */
#include "msgbase/message_index.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "msgbase/testing/program_exit_of.h"
#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::appendTestMessage;
using testing::SampleBaseTest;
using testing::TestMessage;

class MessageIndexTest : public SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    appendTestMessage(base, 1, {});
    TestMessage locked;
    // Message 1 starts out locked in both files, the index status and the header attributes, as
    // lockMessage would leave it. Message 0 keeps the defaults, stored and local.
    locked.status = kStatusStored | kStatusLocked;
    locked.attributes = kAttrLocal | kAttrLocked;
    appendTestMessage(base, 1, locked);
  }

  MessageHeader headerOf(int area, int message) {
    IndexRecord record = readIndexRecord(base, area, message);
    // textFileName gives a DOS name such as "MSG\MPKT0001.VYN"; the first four characters are
    // dropped and the host's lower-case directory is put in their place.
    std::string text = readHostFile("msg/" + textFileName(base, area).substr(4));
    MessageHeader header;
    // The header is decoded from the file's own bytes, so what is checked is what was really
    // written.
    header.load(reinterpret_cast<const uint8_t*>(text.data()) + record.textOffset);
    return header;
  }
};

TEST_F(MessageIndexTest, StatusOperationsChangeBothFilesAndConfirm) {
  struct Case {
    const char* name;
    void (*operation)(Base&, int, int, bool);
    int message;
    uint16_t status, attributes;
    const char* confirmation;
  } cases[] = {
      {"received", markReceived, 0, kStatusStored | kStatusReceived, kAttrLocal | kAttrReceived,
       "message 0 in area 1 marked as received\n"},
      {"not received", markNotReceived, 0, kStatusStored, kAttrLocal, "message 0 in area 1 marked as not received\n"},
      {"lock", lockMessage, 0, kStatusStored | kStatusLocked, kAttrLocal | kAttrLocked,
       "message 0 in area 1 locked: undeletable\n"},
      {"unlock", unlockMessage, 0, kStatusStored, kAttrLocal,
       "message 0 in area 1 unlocked: now you can delete it\n"},
      // Deleting a locked message sets the bit: the lock is for the purge to honour.
      {"delete locked", markDeleted, 1, kStatusStored | kStatusLocked | kStatusDeleted, kAttrLocal | kAttrLocked,
       "message 1 in area 1 deleted\n"},
      {"undelete", markUndeleted, 1, kStatusStored | kStatusLocked, kAttrLocal | kAttrLocked,
       "message 1 in area 1 undeleted\n"},
  };
  // The order of the cases matters: they share the two messages, and each undoing operation starts
  // from the state left by the one before it.
  for (const Case& c : cases) {
    // The output keeps growing, so its length is noted to compare just what this operation prints.
    std::string before = out.text();
    c.operation(base, 1, c.message, false);
    // The record is read again after each change, so a stale copy kept from the case before would
    // show.
    EXPECT_EQ(readIndexRecord(base, 1, c.message).status, c.status) << c.name;
    EXPECT_EQ(headerOf(1, c.message).attributes, c.attributes) << c.name;
    EXPECT_EQ(out.text().substr(before.size()), c.confirmation) << c.name;
  }
  // Message 0 was not deleted in the loop, so its confirmation could appear in the output only
  // through this quiet call.
  markDeleted(base, 1, 0, true);
  EXPECT_EQ(out.text().find("message 0 in area 1 deleted"), std::string::npos);  // quiet
}

TEST_F(MessageIndexTest, ReceivedThenNotReceivedLeavesFilesAsTheyWere) {
  std::string index = readHostFile("msg/MPTR0001.VYN");
  std::string text = readHostFile("msg/MPKT0001.VYN");
  markReceived(base, 1, 1, true);
  // Without this an operation that did nothing would pass the comparisons below.
  EXPECT_NE(readHostFile("msg/MPTR0001.VYN"), index);
  markNotReceived(base, 1, 1, true);
  // The files can match because message 1 had the received bit clear in both places at the start;
  // clearing it would not restore a message already received.
  EXPECT_EQ(readHostFile("msg/MPTR0001.VYN"), index);
  EXPECT_EQ(readHostFile("msg/MPKT0001.VYN"), text);
}

TEST_F(MessageIndexTest, AttributeOperationsTouchOnlyTheHeader) {
  std::string index = readHostFile("msg/MPTR0001.VYN");
  setAttributes(base, 1, 0, kAttrCrash | kAttrHold);
  EXPECT_EQ(headerOf(1, 0).attributes, kAttrLocal | kAttrCrash | kAttrHold);
  // Local, crash and hold make 0x0302; taking away crash and local, 0x0102, leaves hold, 0x0200.
  clearAttributes(base, 1, 0, kAttrCrash | kAttrLocal);
  EXPECT_EQ(headerOf(1, 0).attributes, kAttrHold);
  EXPECT_EQ(readHostFile("msg/MPTR0001.VYN"), index);
  // Attribute operations have no confirmation, and so no quiet flag either.
  EXPECT_EQ(out.text(), "");
}

TEST_F(MessageIndexTest, RefusalsAreFatalWithTheirTexts) {
  // Ten bytes are one whole record, so message 0 could be read; the refusal for area 4 must
  // therefore come from the check of the area.
  writeHostFile("msg/MPTR0004.VYN", std::string(10, '\0'));  // files of an area without description
  struct Case {
    std::function<void()> operation;
    std::string text;
  } cases[] = {
      {[&] { markDeleted(base, 1, 2, true); }, "I can't find the message\a\n"},  // == count
      {[&] { markDeleted(base, 1, -1, true); }, "the message doesn't exist\a\n"},
      {[&] { readIndexRecord(base, 1, 5); }, "I can't find the message\a\n"},
      {[&] { lockMessage(base, 4, 0, true); }, "4 is not a valid area number\a\n"},
      {[&] { markReceived(base, 64, 0, true); }, "64 is not a valid area number\a\n"},
      {[&] { markReceived(base, -3, 0, true); }, "-3 is not a valid area number\a\n"},
      {[&] { markReceived(base, 2, 0, true); }, "Quorvex corrupted!\a\n"},  // no index file yet
      {[&] { setAttributes(base, 1, 9, 1); }, "I can't find the message\a\n"},
  };
  // Each operation is expected to exit with code 1 and its text, to which a bell and a newline are
  // added.
  for (const Case& c : cases) EXPECT_EQ(testing::programExitOf(c.operation), std::make_pair(1, c.text));
}

TEST_F(MessageIndexTest, CountsNamesAndPositions) {
  EXPECT_EQ(messageCountOf(base, 1), 2);
  EXPECT_EQ(messageCountOf(base, 2), 0);  // no index file
  writeHostFile("msg/MPTR0002.VYN", std::string(25, '\0'));
  EXPECT_EQ(messageCountOf(base, 2), 2);  // a partial record does not count
  // Area 300 is 12c in hexadecimal, padded to four digits.
  EXPECT_EQ(indexFileName(base, 300), "MSG\\MPTR012c.VYN");
  EXPECT_EQ(textFileName(base, 10), "MSG\\MPKT000a.VYN");

  // Message 7000 lies at byte 70000 of the index.
  std::string index(7001 * kIndexRecordSize, '\0');
  // The index has 7001 records so that number 7000 is the last. Its position, 70000, is beyond
  // 65535, so an offset worked out in 16 bits would land on byte 4464 instead.
  IndexRecord target;
  target.textOffset = 123456;
  target.replyTo = 6999;
  target.status = kStatusSent;
  target.store(reinterpret_cast<uint8_t*>(index.data()) + 70000);
  writeHostFile("msg/MPTR0002.VYN", index);
  // The whole record is compared, including nextReply, which was left at 0.
  EXPECT_EQ(readIndexRecord(base, 2, 7000), target);
}

TEST_F(MessageIndexTest, MissingTextFileLeavesOnlyTheIndexChanged) {
  ASSERT_EQ(std::remove("msg/MPKT0001.VYN"), 0);
  // The header cannot be changed, yet the program does not end: for a status operation the index
  // is what counts, and the failed header change is passed over.
  markReceived(base, 1, 0, true);
  EXPECT_EQ(readIndexRecord(base, 1, 0).status, kStatusStored | kStatusReceived);
}

}  // namespace
}  // namespace msgbase
