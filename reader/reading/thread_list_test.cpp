/*
 * Plays scripted keys and clicks to the thread list on a headless screen and checks the drawn rows
 * and the session state it leaves. SetUp fills one area with five messages whose tree order is 0,
 * 3, 1, 2, 4, shown on rows 2 to 6. run() tells a list that ended by itself from one still waiting
 * when the script ran out. The checks of the drawing need the second, since the list clears the
 * screen when it ends.
 */
#include "reader/reading/thread_list.h"

#include <gtest/gtest.h>

#include "msgbase/testing/test_base.h"
#include "platform/keys.h"
#include "reader/testing/pick_list_test_fixture.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;
using msgbase::testing::TestMessage;
using testing::extended;
using testing::keys;
namespace scan = platform::keys::scan;

constexpr int kChat = 1;

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Two discussions, one linked by the index, one by MSGID and REPLY only,
// interleaved as mail arrives.
class ThreadListTest : public testing::PickListTest {
 protected:
  void SetUp() override {
    PickListTest::SetUp();
    add("Moderatore", "Regole", 0, "\x01MSGID: 1:1/1 01\rTesto\r");      // 0
    add("Luca", "Benvenuti", 0, "\x01MSGID: 1:1/1 02\rCiao\r");          // 1
    // Linked by the index: replyTo 1 is message 1, and the text has no REPLY line.
    add("Anna", "Re: Benvenuti", 1, "Grazie\r");                         // 2
    // A replyTo of 0 is no link, so the REPLY line alone ties this one to message 0.
    add("Sara", "Re: Regole", 0, "\x01REPLY: 1:1/1 01\rD'accordo\r");    // 3
    add("Luca", "Re: Re: Benvenuti", 2, "Prego\r");                      // 4
    msgbase::markDeleted(base, kChat, 3, true);
    session.state.currentArea = kChat;
    session.state.messageCount = 5;
    session.state.currentMessage = 2;
  }
  void add(const char* from, const char* subject, int16_t replyTo, const char* text) {
    TestMessage m;
    m.from = from;
    m.subject = subject;
    m.replyTo = replyTo;
    m.text = text;
    appendTestMessage(base, kChat, m);
  }
  // True when threadList returned, false when it still wanted input after the script. In the
  // second case the exception passes over clearScreen, so the last drawing can be read.
  bool run(const testing::Script& script) {
    testing::play(screen.backend, script);
    try {
      threadList(session);
      return true;
    } catch (const platform::HeadlessScriptEnded&) {
      return false;
    }
  }
  std::string row(int r) { return screen.text(1, r, 60); }
};

TEST_F(ThreadListTest, ShowsEachDiscussionAsAnIndentedTreeOnTheCurrentMessage) {
  EXPECT_FALSE(run({}));
  EXPECT_EQ(row(1).substr(0, 30), " msg# From                 Sub");
  EXPECT_EQ(row(2), padded("    0 Moderatore           Regole", 60));
  EXPECT_EQ(row(3), padded("    3 Sara                 \xC0\xC4Re: Regole", 60));
  EXPECT_EQ(row(4), padded("    1 Luca                 Benvenuti", 60));
  EXPECT_EQ(row(5), padded("    2 Anna                 \xC0\xC4Re: Benvenuti", 60));
  EXPECT_EQ(row(6), padded("    4 Luca                   \xC0\xC4Re: Re: Benvenuti", 60));
  EXPECT_EQ(highlighted(5), 2);
  const uint8_t deletedColours =
      platform::makeAttribute(screen.config.colour(ColourEntry::G), screen.config.colour(ColourEntry::A));
  EXPECT_EQ(screen.attributeAt(1, 3), deletedColours);
  EXPECT_EQ(screen.text(1, 25, 40), padded(" Area#    1 : Italian chat", 40));
  EXPECT_EQ(screen.text(53, 25, 27), " LIST  ABORT   TEXT  ?:HELP");
}

// The cases start on message 2, entry 3 of 0, 3, 1, 2, 4: one down is message 4, two up is message
// 3. A click on row 3 highlights message 3. The buttons start at column 53, which puts the first
// letter of TEXT at column 68 of row 25.
TEST_F(ThreadListTest, MovesAndOpensAsThePlainList) {
  struct Case {
    const char* name;
    testing::Script script;
    std::initializer_list<testing::Click> clicks;
    int current;
    bool threadView;
    Command followUp;
  } cases[] = {
      {"Enter on the row below opens it", extended(scan::down) + keys("\r"), {}, 4, true, Command::none},
      {"up twice, then Enter", extended(scan::up) + extended(scan::up) + keys("\r"), {}, 3, true, Command::none},
      {"Esc keeps the current message", extended(scan::down) + keys("\x1b"), {}, 2, true, Command::none},
      {"a double click opens", {}, {{10, 2}, {10, 2}}, 0, true, Command::none},
      {"T goes to the plain list on the highlighted message", keys("t"), {{10, 3}}, 3, false, Command::messageList},
      {"/ asks for the search", keys("/"), {}, 2, true, Command::search},
      {"the TEXT button opens", {}, {{5, 3}, {68, 25}}, 3, true, Command::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The runs share one session, so each case sets back what the one before may have changed.
    session.state.currentMessage = 2;
    session.state.threadView = true;
    session.state.followUp = Command::none;
    for (const testing::Click& click : c.clicks) screen.backend.click(click.column, click.row);
    EXPECT_TRUE(run(c.script));
    EXPECT_EQ(session.state.currentMessage, c.current);
    EXPECT_EQ(session.state.threadView, c.threadView);
    EXPECT_EQ(session.state.followUp, c.followUp);
  }
}

}  // namespace
}  // namespace reader

namespace reader {
namespace {

// A screen with room for it shows the search button beside the list's own.
TEST_F(ThreadListTest, AWideScreenHasTheSearchButton) {
  screen.config.setFollowTerminal();
  screen.backend.resize(132, 50);
  screen.console.keyWaiting();
  setUpScreen(screen.ctx);
  EXPECT_FALSE(run({}));
  // The 34 columns from 98 end at 131, so the last of 132 stays free as it does on 80 columns. The
  // click at column 100 below falls inside FIND.
  EXPECT_EQ(screen.text(98, 50, 34), " FIND   LIST  ABORT   TEXT  ?:HELP");
  EXPECT_EQ(screen.text(1, 50, 26), " Area#    1 : Italian chat");
  screen.backend.click(100, 50);
  EXPECT_TRUE(run({}));
  EXPECT_EQ(session.state.followUp, Command::search);
}

// The links kept from the last view serve only while the area's files stay as
// they were: a message that came in since takes its place in the tree.
TEST_F(ThreadListTest, AMessageThatCameInSinceTheLastViewIsInTheTree) {
  EXPECT_FALSE(run({}));
  // Answers message 0 after message 3 does, so it takes row 4, where message 1 was. With the kept
  // order that row would still show message 1.
  add("Pia", "Re: Regole", 0, "\x01REPLY: 1:1/1 01\rAnch'io\r");
  // threadList just tests this for being above 0; the rows come from the links it reads.
  session.state.messageCount = 6;
  EXPECT_FALSE(run({}));
  EXPECT_EQ(row(4), padded("    5 Pia                  \xC0\xC4Re: Regole", 60));
}

}  // namespace
}  // namespace reader
