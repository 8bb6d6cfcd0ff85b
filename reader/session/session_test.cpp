/*
 * Checks, on a sample message base, which message an area starts on and when the user's name
 * counts as known. The tests set the session's state directly and then call the code that reads
 * it.
 */
#include "reader/session/session.h"

#include <gtest/gtest.h>

#include "msgbase/testing/test_base.h"
#include "platform/le_bytes.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;

class SessionTest : public msgbase::testing::SampleBaseTest {
 protected:
  // Stores a last-read pointer for user 1 in area 1 (byte 2 * (64 + 1)).
  void storeLastRead(int16_t value) {
    // The file is 1024 zero bytes, so the pointers other than the one stored at offset 130 read as
    // 0.
    std::string file(16 * 64, '\0');
    platform::storeI16(reinterpret_cast<uint8_t*>(file.data()) + 2 * (64 + 1), value);
    platform::testing::writeHostFile("msg/LastRead.Vyn", file);
  }
  testing::ToolkitScreen screen;
  // Declared after screen, because it is built from that member's console and configuration.
  Session session{base, screen.console, screen.config};
};

TEST_F(SessionTest, EnteringAnAreaStartsOnAMessageThatExists) {
  for (int i = 0; i < 3; ++i) appendTestMessage(base, 1, {});
  session.state.currentUser = 1;
  struct Case {
    bool userKnown;
    int16_t stored;
    int16_t expected;
  } cases[] = {
      {true, 2, 2},
      {true, 7, 2},    // purged and renumbered since: the last message
      {true, -4, 0},
      {false, 2, 0},   // no user, no pointer
  };
  for (const Case& c : cases) {
    storeLastRead(c.stored);
    session.state.userKnown = c.userKnown;
    enterArea(session, 1);
    EXPECT_EQ(session.state.currentArea, 1);
    EXPECT_EQ(session.state.messageCount, 3);
    EXPECT_EQ(session.state.currentMessage, c.expected) << c.stored;
  }
  // The last case left userKnown false, so no pointer is looked up. Message 0 is not below the
  // count of 0, becomes -1, and is then raised to 0.
  enterArea(session, 2);  // an empty area, no pointer file needed
  EXPECT_EQ(session.state.messageCount, 0);
  EXPECT_EQ(session.state.currentMessage, 0);
}

TEST_F(SessionTest, TheUserIsKnownOnlyWhenNamed) {
  EXPECT_EQ(session.userName(), "");
  EXPECT_FALSE(session.addressedToUser("Mario Rossi"));
  session.state.userKnown = true;
  EXPECT_EQ(session.userName(), "Mario Rossi");
  EXPECT_TRUE(session.addressedToUser("MARIO ROSSI"));
  session.state.currentUser = 9;
  EXPECT_EQ(session.userName(), "");
}

}  // namespace
}  // namespace reader
