/*
 * Checks the personal-mail scan against a journal written record by record beside a base of test
 * messages. The tests call findPersonalMessage for the match alone and scanPersonalMail for what
 * it does to the session and the screen. A message counts as unread by its marks in the base, so
 * the tests change what is found by marking messages, with the journal left as it is.
 */
#include "reader/reading/mail_scan.h"

#include <gtest/gtest.h>

#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "reader/testing/spine_test_fixture.h"

namespace reader {
namespace {

using testing::keys;
using testing::play;

class MailScanTest : public testing::SpineTest {
 protected:
  // Appends a record with the name in its first 36 bytes, padded with zeros, then the area and the
  // message number. The whole file is written again from `journal` each time.
  void addRecord(std::string_view name, int16_t area, int16_t message) {
    std::string record(msgbase::kDestPtrRecordSize, '\0');
    record.replace(0, std::min<size_t>(name.size(), 36), name.substr(0, 36));
    platform::storeI16(reinterpret_cast<uint8_t*>(record.data()) + 36, area);
    platform::storeI16(reinterpret_cast<uint8_t*>(record.data()) + 38, message);
    journal += record;
    platform::testing::writeHostFile("msg/DestPtr.Vyn", journal);
  }
  std::string journal;
};

TEST_F(MailScanTest, FindsTheFirstUnreadMessageForTheUser) {
  addMessages(1, 3);
  addMessages(2, 2);
  msgbase::markReceived(base, 1, 0, true);
  msgbase::markDeleted(base, 1, 1, true);
  addRecord("Luca Bianchi", 1, 2);      // someone else
  addRecord("Mario Rossi", 1, 0);       // received
  addRecord("mario rossi", 1, 1);       // deleted
  addRecord("Mario Rossi", 5, 0);       // an area that is not defined
  addRecord("Mario Rossi", 70, 0);      // beyond the area table
  addRecord("Mario Rossi", -1, 0);
  addRecord("Mario Rossi", 1, 9);       // purged since
  addRecord("Mario Rossi", 1, -2);
  // The eleven letters match, but the byte after them is not zero.
  addRecord("Mario Rossix", 2, 0);      // a longer name
  // The first record that passes: journal order decides, so area 2 comes before the unread message
  // 2 of area 1 below.
  addRecord("MARIO ROSSI", 2, 1);
  addRecord("Mario Rossi", 1, 2);
  std::optional<PersonalMessage> found = findPersonalMessage(base, "Mario Rossi");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->area, 2);
  EXPECT_EQ(found->message, 1);

  // Starts in area 1, so that the checks show the scan entering area 2.
  readArea(1, 2);
  scanPersonalMail(session);
  EXPECT_EQ(session.state.currentArea, 2);
  EXPECT_EQ(session.state.currentMessage, 1);
  EXPECT_EQ(session.state.messageCount, 2);
  EXPECT_TRUE(screenShows("Searching messages for Mario Rossi..."));

  // The viewer marks it received; the next scan finds the next one.
  msgbase::markReceived(base, 2, 1, true);
  EXPECT_EQ(findPersonalMessage(base, "Mario Rossi")->area, 1);
}

TEST_F(MailScanTest, NothingLeftKeepsThePlace) {
  addMessages(1, 2);
  readArea(1, 1);
  // No journal at all, then one whose records are all read, or cut short.
  for (int round = 0; round < 3; ++round) {
    // Message 1 is still unread, but no record names it, so it is not found.
    if (round == 1) {
      msgbase::markReceived(base, 1, 0, true);
      addRecord("Mario Rossi", 1, 0);
    }
    if (round == 2) {
      journal += std::string(43, '\0');
      platform::testing::writeHostFile("msg/DestPtr.Vyn", journal);
    }
    // The notice waits for a key, so one is queued first; scriptEnded below shows that it was
    // taken.
    play(screen.backend, keys(" "));
    scanPersonalMail(session);
    EXPECT_TRUE(screenShows("No more messages for you - sorry - Press any key.")) << round;
    EXPECT_TRUE(screen.backend.scriptEnded());
    EXPECT_EQ(session.state.currentArea, 1);
    EXPECT_EQ(session.state.currentMessage, 1);
  }
}

TEST_F(MailScanTest, AFullNameFieldHasNoTerminator) {
  const std::string longName(36, 'A');
  addMessages(1, 1);
  addRecord(longName, 1, 0);
  EXPECT_TRUE(findPersonalMessage(base, longName));
  // Byte 35 of the field is still a letter, so the shorter name does not match.
  EXPECT_FALSE(findPersonalMessage(base, longName.substr(0, 35)));
  EXPECT_FALSE(findPersonalMessage(base, ""));
}

}  // namespace
}  // namespace reader
