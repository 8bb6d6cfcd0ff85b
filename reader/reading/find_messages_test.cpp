#include "reader/reading/find_messages.h"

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
constexpr int kLinux = 2;

class FindMessagesTest : public testing::PickListTest {
 protected:
  void SetUp() override {
    PickListTest::SetUp();
    add(kChat, "Luca Bianchi", "Gita", "Ciao\r\x01MSGID: citta\rCi vediamo in citt\x85 domani\r");
    add(kChat, "Anna Verdi", "Niente", "Nulla da dire\r");
    add(kChat, "Sara Gialli", "La CITTA' eterna", "Roma\r");
    add(kLinux, "Paolo Rosa", "Kernel", "Compilato in Citta di Castello\r");
    session.state.currentArea = kChat;
    session.state.messageCount = 3;
    screen.config.showKludges = 0;
  }
  void add(int area, const char* from, const char* subject, const char* text) {
    TestMessage m;
    m.from = from;
    m.subject = subject;
    m.text = text;
    appendTestMessage(base, area, m);
  }
  // The search with the keys queued: the message chosen, or nothing; the
  // screen is what it left (or what waited when the script ended).
  std::optional<msgbase::SearchHit> find(const testing::Script& script, bool* waiting = nullptr) {
    testing::play(screen.backend, script);
    try {
      return findMessages(session);
    } catch (const platform::HeadlessScriptEnded&) {
      if (waiting) *waiting = true;
      return std::nullopt;
    }
  }
  std::string row(int r) { return screen.text(1, r, 80); }
};

TEST_F(FindMessagesTest, ListsWhatItFoundAndOpensTheChosenMessage) {
  bool waiting = false;
  EXPECT_FALSE(find(keys("citta\r\r"), &waiting));
  ASSERT_TRUE(waiting);
  // This area only; the kludge line is hidden, the accented line is shown.
  EXPECT_EQ(row(1).substr(0, 12), " Area  msg# ");
  EXPECT_EQ(row(2).substr(0, 28), "    1     0 Luca Bianchi    ");
  EXPECT_NE(row(2).find("Ci vediamo in citt\x85 domani"), std::string::npos) << row(2);
  EXPECT_NE(row(3).find("Subj: La CITTA' eterna"), std::string::npos) << row(3);
  EXPECT_EQ(row(4).substr(0, 40), std::string(40, ' '));
  EXPECT_EQ(row(25).substr(0, 10), " Found: 2 ");
  EXPECT_EQ(screen.text(53, 25, 27), " FIND  ABORT   TEXT  ?:HELP");

  // Every area, from the form filled as it was left: the second result opens.
  const std::optional<msgbase::SearchHit> chosen = find(keys("\ra\r") + extended(scan::down) + keys("\r"));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->area, kChat);
  EXPECT_EQ(chosen->message, 2);

  // On the message opened, the key goes back to the list, where it was.
  session.state.currentMessage = 2;
  waiting = false;
  EXPECT_FALSE(find({}, &waiting));
  EXPECT_TRUE(waiting);
  EXPECT_EQ(row(25).substr(0, 10), " Found: 3 ");
  EXPECT_NE(row(4).find("Compilato in Citta di Castel"), std::string::npos);
  const uint8_t bar = highlight();
  EXPECT_EQ(screen.attributeAt(1, 3), bar);
  // A double click on the third opens it; Esc from the list opens nothing.
  screen.backend.click(10, 4).click(10, 4);
  const std::optional<msgbase::SearchHit> clicked = find({});
  ASSERT_TRUE(clicked);
  EXPECT_EQ(clicked->area, kLinux);
  session.state.currentArea = kLinux;
  session.state.currentMessage = 0;
  EXPECT_FALSE(find(keys("\x1b")));
}

TEST_F(FindMessagesTest, HomeAndEndGoToTheFirstAndTheLastFound) {
  const std::optional<msgbase::SearchHit> last = find(keys("citta\ra\r") + extended(scan::end) + keys("\r"));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->area, kLinux);
  session.state.search = {};
  const std::optional<msgbase::SearchHit> first =
      find(keys("citta\ra\r") + extended(scan::end) + extended(scan::home) + keys("\r"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->area, kChat);
  EXPECT_EQ(first->message, 0);
}

TEST_F(FindMessagesTest, FormChoicesKludgesAndNothingFound) {
  // Only the subject: the text of message 0 is not looked at.
  bool waiting = false;
  EXPECT_FALSE(find(keys("citta\rb\r"), &waiting));
  EXPECT_EQ(row(25).substr(0, 10), " Found: 1 ");
  EXPECT_EQ(row(2).substr(0, 12), "    1     2 ");

  // With kludges shown, the MSGID line is the first match of message 0.
  screen.config.showKludges = 1;
  session.state.search.fields = {};
  EXPECT_FALSE(find(keys("\b\b\b\b\bmsgid\r\r")));
  EXPECT_NE(row(2).find("\x01MSGID: citta"), std::string::npos) << row(2);
  screen.config.showKludges = 0;

  // Nothing to find: a notice, and the last results stay.
  EXPECT_FALSE(find(keys(std::string(5, '\b')) + keys("zzzz\r\r ")));
  EXPECT_NE(platform::screenRow(screen.console, 13).find("Nothing found"), std::string::npos);
  EXPECT_EQ(session.state.search.hits.size(), 1u);
  // No field chosen, or only blanks typed: refused.
  const int before = bells();
  EXPECT_FALSE(find(keys(std::string(4, '\b')) + keys("   \r") + keys("\b\b\bx\rftsb\r\x1b")));
  EXPECT_EQ(bells() - before, 2);
}

TEST_F(FindMessagesTest, ALongSearchShowsWhereItIsAndStopsAtEsc) {
  msgbase::testing::writeTestArea(base, kLinux, 3 * msgbase::kSearchCheckEvery, 2, [](int i) {
    TestMessage m;
    m.text = i % 2 ? "una parola\r" : "niente\r";
    return m;
  });
  session.state.search.everyArea = true;
  bool waiting = false;
  EXPECT_FALSE(find(keys("parola\r\r\x1b"), &waiting));
  ASSERT_TRUE(waiting);
  EXPECT_EQ(row(25).substr(0, 28), " Found: 2048 (stopped)      ");
  EXPECT_TRUE(session.state.search.stopped);
}

}  // namespace
}  // namespace reader
