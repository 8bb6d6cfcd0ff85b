/*
 * Plays queued clicks and keys into messageList() on a headless screen, then checks the returned
 * message, the session state and the cells left on the screen. SetUp() fills one area with 40
 * numbered messages, of which 3 is deleted and 4 is addressed to the user. When the input runs out
 * an exception ends the call, so the page stays drawn for highlighted(), pageStart() and the
 * colour checks. When the list returns by itself its screen is cleared and highlighted() finds no
 * bar. A test that appends messages must raise messageCount as well.
 */
#include "reader/reading/message_list.h"

#include <gtest/gtest.h>

#include "msgbase/pointers.h"
#include "platform/testing/scratch_dir.h"

#include <string>

#include "msgbase/message_index.h"
#include "msgbase/testing/test_base.h"
#include "platform/keys.h"
#include "reader/testing/pick_list_test_fixture.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;
using msgbase::testing::TestMessage;
using testing::Click;
using testing::extended;
using testing::keys;
using testing::Script;
namespace scan = platform::keys::scan;

constexpr int kChat = 1;
constexpr int kMessages = 40;  // pages of 23: 0, 23 (17 messages)
// Negative, so it cannot be mistaken for a message number, which starts at 0.
constexpr int kStillWaiting = -1;

std::string padded(std::string text, size_t width) {
  // resize() also cuts a longer text, so the result has exactly `width` characters.
  text.resize(width, ' ');
  return text;
}

class MessageListTest : public msgbase::testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    base.node.users[0].assign("Mario Rossi da Torino");  // longer than a list column
    for (int i = 0; i < kMessages; ++i) {
      TestMessage m;
      m.from = "Sender " + std::to_string(i);
      // Capitals where the user's name has small letters: the row can only take the user's colour
      // if the comparison ignores case.
      m.to = i == 4 ? "MARIO ROSSI DA TORINO" : "All";
      m.subject = "Subject " + std::to_string(i);
      appendTestMessage(base, kChat, m);
    }
    msgbase::markDeleted(base, kChat, 3, true);
    setUpScreen(screen.ctx);
    session.state.userKnown = true;
    session.state.currentArea = kChat;
    // Set by hand, since appending to the base does not touch the session; the list is as long as
    // this says.
    session.state.messageCount = kMessages;
  }

  // Opens the list on `current` with the clicks and then the keys queued: the
  // current message afterwards, or kStillWaiting when the list was still open
  // at the end of the script.
  int list(int current, const Script& script, std::initializer_list<Click> clicks = {}) {
    // Set anew on each call, so a case does not start from where the one before it left the list.
    session.state.currentMessage = int16_t(current);
    // Clicks go into the queue ahead of the script, so a test that needs a key between two clicks
    // must queue them on the backend itself.
    for (const Click& c : clicks) screen.backend.click(c.column, c.row);
    testing::play(screen.backend, script);
    try {
      messageList(session);
      return session.state.currentMessage;
    } catch (const platform::HeadlessScriptEnded&) {
      return kStillWaiting;
    }
  }

  uint8_t colours(ColourEntry text, ColourEntry background) const {
    return platform::makeAttribute(screen.config.colour(text), screen.config.colour(background));
  }
  // The message under the highlight bar, or -1.
  int highlighted() const {
    // Rows 2 to 24 hold the 23 messages of a page; row 1 is the title and row 25 the prompt.
    for (int row = 2; row < 25; ++row) {
      uint8_t a = screen.attributeAt(1, row);
      // The bar has two backgrounds: M over an ordinary message, G over a deleted one. Testing for
      // one alone would lose the bar as soon as it lands on a deleted row.
      if (a == colours(ColourEntry::A, ColourEntry::M) || a == colours(ColourEntry::A, ColourEntry::G))
        return std::stoi(screen.text(1, row, 5));
    }
    return -1;
  }
  // Works only while the list is still drawn: on a cleared screen the cells are blank and
  // std::stoi throws.
  int pageStart() const { return std::stoi(screen.text(1, 2, 5)); }
  int bells() const { return screen.backend.bellCount(); }
  bool deleted(int message) {
    return msgbase::readIndexRecord(base, kChat, message).status & msgbase::kStatusDeleted;
  }

  testing::ToolkitScreen screen;
  Session session{base, screen.console, screen.config};
};

TEST_F(MessageListTest, CatchUpAsksThenPutsThePointerAndTheHighlightOnTheLast) {
  // Gives the base a pointer file of zeros, so that the entry reads as 0 before the catch-up and a
  // change to 39 can be told from a missing entry.
  platform::testing::writeHostFile("msg/LastRead.Vyn", std::string(16 * 64, '\0'));
  // Enter alone accepts the default answer, so neither the pointer nor the highlight may move.
  EXPECT_EQ(list(5, keys("z\r")), kStillWaiting);  // the default is no
  EXPECT_EQ(msgbase::readLastReadEntry(base, 0, kChat), 0);
  EXPECT_EQ(highlighted(), 5);
  EXPECT_EQ(list(5, keys("zy")), kStillWaiting);
  EXPECT_EQ(msgbase::readLastReadEntry(base, 0, kChat), kMessages - 1);
  EXPECT_EQ(highlighted(), kMessages - 1);
  // Leaving without a choice keeps the caught-up place as the current message.
  EXPECT_EQ(list(5, keys("zy\x1b")), kMessages - 1);
}

TEST_F(MessageListTest, KeysMoveThePageAndTheHighlight) {
  // A target row is the message number less the page start: page down from 10 gives 23 + 10 = 33,
  // while from 20 it would give 43, past the end, so the bar stops at 39. Page up from 30, the
  // eighth row, gives 7.
  struct Case {
    const char* name;
    int current;
    Script script;
    int pageStart, highlighted, bells;
  } cases[] = {
      {"opens on the page of the current message", 30, {}, 23, 30, 0},
      {"down past the bottom row opens the next page", 22, extended(scan::down), 23, 23, 0},
      {"down on the last message beeps", 39, extended(scan::down), 23, 39, 1},
      {"up above the top row opens the previous page", 23, extended(scan::up), 0, 22, 0},
      {"up on the first message beeps", 0, extended(scan::up), 0, 0, 1},
      {"page down keeps the row", 10, extended(scan::pageDown), 23, 33, 0},
      {"page down past the last message takes the last row", 20, keys("c"), 23, 39, 0},
      {"page down on the last page beeps", 30, keys("C"), 23, 30, 1},
      {"page up keeps the row", 30, extended(scan::pageUp), 0, 7, 0},
      {"page up on the first page beeps", 7, keys("l"), 0, 7, 1},
      {"home goes to the first message", 30, extended(scan::home), 0, 0, 0},
      {"end goes to the last message", 5, extended(scan::end), 23, 39, 0},
      {"home on the first message beeps", 0, extended(scan::home), 0, 0, 1},
      {"end and home on the same page", 25, extended(scan::end) + extended(scan::up), 23, 38, 0},
      {"keys without a meaning beep", 5, extended(scan::left) + extended(scan::right) + keys("xN"), 0, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The backend's bell count runs on through the cases, so each one is judged by the difference.
    int before = bells();
    EXPECT_EQ(list(c.current, c.script), kStillWaiting);
    EXPECT_EQ(pageStart(), c.pageStart);
    EXPECT_EQ(highlighted(), c.highlighted);
    EXPECT_EQ(bells() - before, c.bells);
  }
  // The last page: rows below its 17 messages are blank.
  EXPECT_EQ(list(30, {}), kStillWaiting);
  // Message 39 is on row 2 + 39 - 23 = 18, which makes row 19 the first one without a message.
  EXPECT_EQ(screen.text(1, 19, 80), std::string(80, ' '));
}

TEST_F(MessageListTest, ClicksMoveTheHighlightAndADoubleClickOpens) {
  // On the first page a click on row r means message r - 2, so row 6 is message 4. On the second
  // page row 22 would be 23 + 20 = 43, which is past the end and becomes 39. The clicks on row 25
  // hit the words of the prompt: column 70 lies in "TEXT", column 61 in "ABORT".
  struct Case {
    const char* name;
    int current;
    std::initializer_list<Click> clicks;
    int result, highlighted;
  } cases[] = {
      {"a single click only moves", 0, {{30, 6}}, kStillWaiting, 4},
      {"a second click on the same cell opens", 0, {{30, 6}, {30, 6}}, 4, -1},
      {"another cell of the row only moves", 0, {{30, 6}, {31, 6}}, kStillWaiting, 4},
      {"the title row counts as the first row", 5, {{10, 1}, {10, 1}}, 0, -1},
      {"below the last message means the last", 30, {{10, 22}, {10, 22}}, 39, -1},
      {"TEXT opens the highlighted message", 12, {{70, 25}}, 12, -1},
      {"ABORT keeps the current message", 12, {{61, 25}}, 12, -1},
      {"the paging column pages down", 2, {{80, 12}}, kStillWaiting, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list(c.current, {}, c.clicks), c.result);
    // After a choice the screen is cleared, so the bar can be looked for only while the list is
    // open.
    if (c.result == kStillWaiting) {
      EXPECT_EQ(highlighted(), c.highlighted);
    }
  }
  // A key between two clicks on one cell moved the highlight away: the second
  // click brings it back instead of opening the message below it.
  screen.backend.click(30, 6).extendedKey(scan::down).click(30, 6);
  // The input is already queued, so the script is empty. The first click moves to 4, the key to 5
  // and the second click back to 4; had it opened a message, the result would not be
  // kStillWaiting.
  EXPECT_EQ(list(0, {}), kStillWaiting);
  EXPECT_EQ(highlighted(), 4);
}

TEST_F(MessageListTest, EnterEscAndStopLeaveTheList) {
  struct Case {
    const char* name;
    Script script;
    int result;
    bool quit;
  } cases[] = {
      {"Enter takes the highlighted message", extended(scan::down) + keys("\r"), 31, false},
      {"Esc keeps the current message", extended(scan::down) + keys("\x1b"), 30, false},
      {"S stops the reader", keys("s"), 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, since messageList() sets the flag on "S" and a value left over would
    // hide a missing or a wrong change.
    session.state.quitRequested = false;
    EXPECT_EQ(list(30, c.script), c.result);
    EXPECT_EQ(session.state.quitRequested, c.quit);
    EXPECT_EQ(screen.text(1, 1, 80), std::string(80, ' '));  // cleared on the way out
  }
}

TEST_F(MessageListTest, DeleteTogglesInPlaceAndMovesOn) {
  // The cases share one base, and what they delete stays deleted for those after them. Message 3
  // starts out deleted by SetUp(), which is why the same command undeletes it.
  struct Case {
    const char* name;
    int current;
    Script script;
    bool deletedAfter;
    int highlighted;
  } cases[] = {
      {"D deletes and moves down", 5, keys("d"), true, 6},
      {"Del on a deleted message undeletes it", 3, extended(scan::del), false, 4},
      {"on the last message it stays", 39, keys("D"), true, 39},
      {"on the bottom row it opens the next page", 22, keys("D"), true, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list(c.current, c.script), kStillWaiting);
    EXPECT_EQ(deleted(c.current), c.deletedAfter);
    EXPECT_EQ(highlighted(), c.highlighted);
  }
  // The row of a message deleted here shows in the deleted colour at once.
  EXPECT_EQ(list(5, extended(scan::up)), kStillWaiting);
  // Message 5, deleted by the first case, is on row 7. The up key took the bar to 4 first, because
  // under the bar the row would show the bar's colours instead.
  EXPECT_EQ(screen.attributeAt(1, 7), colours(ColourEntry::G, ColourEntry::A));
}

TEST_F(MessageListTest, RowsShowTheirFieldsInTheirColours) {
  TestMessage longNames;
  longNames.from = "A sender with a very long name";
  longNames.to = "An addressee also far too long";
  longNames.subject = "A subject that runs on well beyond thirty columns";
  longNames.status |= msgbase::kStatusDeleted;
  appendTestMessage(base, kChat, longNames);
  session.state.messageCount = kMessages + 1;

  // Message 40 is the eighteenth of the page that starts at 23, so it is drawn on row 19.
  EXPECT_EQ(list(40, {}), kStillWaiting);
  EXPECT_EQ(screen.text(1, 1, 55), " msg# From                 To                   Subject");
  EXPECT_EQ(screen.text(1, 25, 80), padded(" Area#    1 : Italian chat", 52) + "DELETE ABORT   TEXT  ?:HELP ");
  // Only 79 columns are compared, because column 80 of the upper rows belongs to the paging
  // buttons. The fields start at columns 7, 28 and 49; names are cut to 20 characters and subjects
  // to 30, as row 19 shows.
  EXPECT_EQ(screen.text(1, 2, 79),
            "   23 " + padded("Sender 23", 21) + padded("All", 21) + padded("Subject 23", 32).substr(0, 31));
  EXPECT_EQ(screen.text(1, 19, 80),
            "   40 A sender with a very An addressee also fa A subject that runs on well be  ");
  EXPECT_EQ(highlighted(), 40);
  // Message 40 is both deleted and highlighted, which gives the bar its G background.
  EXPECT_EQ(screen.attributeAt(1, 19), colours(ColourEntry::A, ColourEntry::G));
  EXPECT_EQ(screen.attributeAt(1, 2), colours(ColourEntry::M, ColourEntry::A));
  // Paging buttons: up usable, down not.
  EXPECT_EQ(screen.text(80, 1, 1), "^");
  EXPECT_EQ(screen.attributeAt(80, 1), colours(ColourEntry::O, ColourEntry::N));
  EXPECT_EQ(screen.text(80, 5, 1), "v");
  EXPECT_EQ(screen.attributeAt(80, 5), colours(ColourEntry::Q, ColourEntry::P));

  EXPECT_EQ(list(0, {}), kStillWaiting);
  EXPECT_EQ(screen.attributeAt(1, 5), colours(ColourEntry::G, ColourEntry::A));  // 3, deleted
  EXPECT_EQ(screen.attributeAt(1, 6), colours(ColourEntry::C, ColourEntry::A));  // 4, for the user
  // With no known user there is no name to match, so message 4 falls back to the ordinary colour.
  session.state.userKnown = false;
  EXPECT_EQ(list(0, {}), kStillWaiting);
  EXPECT_EQ(screen.attributeAt(1, 6), colours(ColourEntry::M, ColourEntry::A));
}

// Two kinds of subject carry a password: in a request to AreaFix it is the first word, in a file
// update request the word after "!". Each is replaced by eight asterisks although the words have
// nine letters, so the mask does not give the length away, and the rest of the subject stays
// readable.
TEST_F(MessageListTest, RequestsShowTheirSubjectsWithoutThePasswords) {
  TestMessage request;
  request.to = "AreaFix";
  request.subject = "Zq8Secret -l";
  appendTestMessage(base, kChat, request);
  TestMessage files;
  files.to = "Sysop";
  files.subject = "FILES.LST !Kw4Secret";
  files.attributes = msgbase::kAttrLocal | msgbase::kAttrFileUpdateRequest;
  appendTestMessage(base, kChat, files);
  session.state.messageCount = kMessages + 2;
  EXPECT_EQ(list(40, {}), kStillWaiting);
  EXPECT_EQ(screen.text(1, 19, 60), padded("   40 " + padded("Luca Bianchi", 21) + padded("AreaFix", 21) + "******** -l", 60));
  EXPECT_EQ(screen.text(1, 20, 70),
            padded("   41 " + padded("Luca Bianchi", 21) + padded("Sysop", 21) + "FILES.LST !********", 70));
  // Searches the whole screen, not just the two rows, so that a password drawn in the title or the
  // prompt would be found too.
  for (int row = 1; row <= 25; ++row)
    for (const char* secret : {"Zq8Secret", "Kw4Secret"})
      EXPECT_EQ(screen.text(1, row, 80).find(secret), std::string::npos) << row;
}

TEST_F(MessageListTest, HostileHeaderTextsStayInTheirColumns) {
  TestMessage hostile;
  hostile.from = "\x1b[2J\x1b]0;owned\x07";
  // The literal is split because a hex escape takes in all hex digits that follow: "\x9b31" would
  // be read as one oversized character.
  hostile.subject = "\r\n\t\b\x9b" "31m";
  appendTestMessage(base, kChat, hostile);
  session.state.messageCount = kMessages + 1;
  EXPECT_EQ(list(40, {}), kStillWaiting);
  EXPECT_EQ(screen.text(1, 19, 6), "   40 ");
  // The escape sequence fills four cells as plain characters. Had it been carried out, the screen
  // would have been cleared and the number before it would be gone.
  EXPECT_EQ(screen.text(7, 19, 4), "\x1b[2J");
  EXPECT_EQ(screen.text(49, 19, 2), "\r\n");  // glyphs of the bytes, in their columns  // the glyph of the byte, in its column
  // The line break in the subject must not push text on to the next row.
  EXPECT_EQ(screen.text(1, 20, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace reader
