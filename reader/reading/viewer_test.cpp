/*
 * Plays keys and clicks to viewMessage on a headless console over a sample message base, then
 * checks the code returned, the screen cells, the bell count and the stored status. A test writes
 * its messages with add, and reply links with setLinks, then calls view, which points the session
 * at one message and runs the viewer until it returns or the script runs dry. Expected rows follow
 * from a screen of 80 by 25: the full header takes rows 1 to 6, text goes down to row 24 and row
 * 25 holds the buttons. Screen and bell count live on between the calls of one test, so later
 * checks compare with a count taken before.
 */
#include "reader/reading/viewer.h"

#include <gtest/gtest.h>

#include "msgbase/nodelist_index.h"
#include "msgbase/testing/nodelists.h"

#include <array>
#include <tuple>
#include <string>

#include "msgbase/message_index.h"
#include "msgbase/testing/test_base.h"
#include "platform/keys.h"
#include "platform/le_bytes.h"
#include "reader/testing/toolkit_test_fixture.h"
#include "reader/reading/viewer_screen.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;
using msgbase::testing::TestMessage;
using platform::makeAttribute;
using testing::extended;
using testing::keys;
using testing::Script;
namespace scan = platform::keys::scan;

// Must stay apart from the codes the tests expect of the viewer: characters, 5 for Ctrl-End, and 0
// after a delete or lock was undone.
constexpr int kStillWaiting = -1;
constexpr int kChat = 1;   // an echomail area
constexpr int kNotes = 3;  // a local area

// "line 0\r" ... for `count` lines.
std::string numberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r";
  return text;
}

class ViewerTest : public msgbase::testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    // Without a known user Session::userName() is empty and no message counts as addressed to the
    // user, so the header colour and the received mark of such messages could not be tested.
    session.state.userKnown = true;  // user 0, "Mario Rossi"
  }

  void add(int area, const TestMessage& message) { appendTestMessage(base, area, message); }

  // Sets the links of a message's index record.
  void setLinks(int area, int message, int16_t replyTo, int16_t nextReply) {
    // The record must exist already: call add for the message first, since this overwrites four
    // bytes of its index entry and leaves the rest as it was.
    platform::File index = platform::File::open(msgbase::indexFileName(base, area), platform::FileMode::update);
    std::array<uint8_t, 4> links{};
    platform::storeI16(links.data(), replyTo);
    platform::storeI16(links.data() + 2, nextReply);
    // Index records are 10 bytes long with the two links at offset 4, replyTo first; for message 5
    // that is byte 54. A failed seek ends only this helper, not the test that called it.
    ASSERT_TRUE(index.seek(message * 10 + 4));
    index.write(links.data(), links.size());
  }

  // Asks the base again and not session.state, so a changed flag seen here has reached the stored
  // index record.
  uint16_t statusOf(int area, int message) { return msgbase::readIndexRecord(base, area, message).status; }

  // Shows the message with the keys and clicks already queued or given here:
  // the code returned, or kStillWaiting when the viewer was still waiting at
  // the end of the script (the screen is then as it was left).
  int view(int area, int message, const Script& script = {}) {
    // The session is set up as if the area had just been entered. The count is read anew on each
    // call because tests add messages between calls.
    session.state.currentArea = int16_t(area);
    session.state.currentMessage = int16_t(message);
    session.state.messageCount = int16_t(msgbase::messageCountOf(base, area));
    // The script goes behind input a test has queued on the backend itself, which is how clicks
    // queued before the call come to be played.
    testing::play(screen.backend, script);
    try {
      // The code is widened to int so that characters, small numbers and kStillWaiting can be
      // compared in one column of a case table.
      return int(viewMessage(session, area, message));
    } catch (const platform::HeadlessScriptEnded&) {
      return kStillWaiting;
    }
  }

  // Row text up to the clock's column, trailing blanks cut.
  std::string row(int r) const {
    // Only 69 columns are read, which also keeps the button column out of the comparison.
    std::string text = screen.text(1, r, 69);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the row compares equal to "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  uint8_t attr(int column, int r) const { return screen.attributeAt(column, r); }
  int bells() const { return screen.backend.bellCount(); }

  // Must be declared before session, which is built from its console and config. Tests change
  // screen.config after that and expect the next view to follow the change.
  testing::ToolkitScreen screen;
  Session session{base, screen.console, screen.config};
};

// Runs the lookup through its stages: no index at all, an index without the sender's node, one
// with the node only, and one with the point as well. Each compile replaces what the lookup finds,
// so the order of the steps matters.
TEST_F(ViewerTest, QShowsTheSendersEntryInTheNodelist) {
  add(kChat, {});  // from 2:332/100.7
  // ASSERT_TRUE returns from the function it stands in, which works here because the lambda
  // returns void; a failure does not stop the test itself.
  const auto compile = [&](const std::vector<std::string>& lines) {
    ASSERT_TRUE(msgbase::writeNodelistIndex(base, msgbase::parseNodeList(msgbase::testing::makeNodelist("Points", 275, lines)), 275));
  };
  // Reads the inside of the box, columns 4 to 76 of rows 10 to 13. The "|" after each row keeps a
  // search from matching across two rows.
  const auto shownAfterQ = [&] {
    EXPECT_EQ(view(kChat, 0, keys("q")), kStillWaiting);
    std::string rows;
    for (int r = 10; r <= 13; ++r) rows += screen.text(4, r, 73) + "|";
    return rows;
  };
  // kStillWaiting shows that the notice waits for a key: the script ends right after the q.
  EXPECT_EQ(view(kChat, 0, keys("q")), kStillWaiting);
  EXPECT_NE(screen.text(1, 13, 80).find("No nodelist compiled (quorvex nodelist FILE...) - press any key"),
            std::string::npos);

  const std::string host = "Host,332,Milano_Net,Milano,Anna_Verdi,-Unpublished-,300,CM";
  const std::string boss = ",100,Boss_BBS,Monza,Piero_Neri,39-39-000000,9600,CM,XA,IBN";
  compile({"Zone,2,Europe,Somewhere,Zone_Coordinator,-,300", host});
  EXPECT_EQ(view(kChat, 0, keys("q")), kStillWaiting);
  EXPECT_NE(screen.text(1, 13, 80).find("2:332/100.7 is not in the nodelist of day 275 - press any key"),
            std::string::npos);

  // Without a point list the point's node stands for it; with one, the point.
  compile({"Zone,2,Europe,Somewhere,Zone_Coordinator,-,300", host, boss});
  std::string rows = shownAfterQ();
  EXPECT_NE(rows.find("2:332/100  (nodelist of day 275)"), std::string::npos) << rows;
  EXPECT_NE(rows.find("System: Boss BBS"), std::string::npos) << rows;
  EXPECT_NE(rows.find("Place : Monza   Sysop: Piero Neri"), std::string::npos) << rows;
  EXPECT_NE(rows.find("Flags : CM,XA,IBN   Phone: 39-39-000000"), std::string::npos) << rows;
  compile({"Zone,2,Europe,Somewhere,Zone_Coordinator,-,300", host, boss, "Point,7,Casa,Monza,Luca_Bianchi,-,300,XA"});
  rows = shownAfterQ();
  EXPECT_NE(rows.find("2:332/100.7 Point (nodelist of day 275)"), std::string::npos) << rows;
  EXPECT_NE(rows.find("Place : Monza   Sysop: Luca Bianchi"), std::string::npos) << rows;

  // A key closes it and the message is drawn again.
  EXPECT_EQ(view(kChat, 0, keys("qxs")), 'S');
  EXPECT_EQ(screen.text(1, 1, 32), "From: Luca Bianchi (2:332/100.7)");
}

// The view position is linesDown - 5. Steps 1 to 5 each take one row from the header, in the order
// Status, Date, To (merged with From), the empty row and Subject; from step 6 on the header stays
// and the text moves.
TEST_F(ViewerTest, TheHeaderShrinksLineByLineBeforeTheTextScrolls) {
  add(kNotes, {.text = numberedLines(40)});
  const std::string from = "From: Luca Bianchi (2:332/100.7)";
  const std::string to = "To  : Mario Rossi";
  const std::string fromTo = "From Luca Bianchi To Mario Rossi";
  const std::string subject = "Subj: Prova";
  const std::string date = "Date: 01 Jan 95  10:00:00";
  struct Case {
    int linesDown;
    std::vector<std::string> rows;  // from row 1
  } cases[] = {
      {0, {from, to, subject, date, "Stat: Local", "", "line 0"}},
      {1, {from, to, subject, date, "", "line 0"}},
      {2, {from, to, subject, "", "line 0"}},
      {3, {fromTo, subject, "", "line 0"}},
      {4, {fromTo, subject, "line 0"}},
      {5, {fromTo, "line 0", "line 1"}},
      {6, {fromTo, "line 1", "line 2"}},  // the text itself scrolls from here
      {8, {fromTo, "line 3", "line 4"}},
  };
  for (const Case& c : cases) {
    Script script;
    for (int i = 0; i < c.linesDown; ++i) script = script + extended(scan::down);
    // An ASSERT, since after a viewer that returned early the rows below would be compared with
    // the wrong view.
    ASSERT_EQ(view(kNotes, 0, script), kStillWaiting);
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row(int(r + 1)), c.rows[r]) << c.linesDown << " row " << r + 1;
    EXPECT_EQ(bells(), 0);
  }
  // The last text row follows the scrolling, and scrolling back redraws the rows it uncovers.
  view(kNotes, 0, Script(8, {0, scan::down}));
  EXPECT_EQ(row(24), "line 25");
  view(kNotes, 0, Script(8, {0, scan::down}) + Script(2, {0, scan::up}));
  EXPECT_EQ(row(2), "line 1");
  EXPECT_EQ(row(24), "line 23");
}

TEST_F(ViewerTest, ItalianHeaderAndButtons) {
  // Set after the session was built and before the view, so the labels must be chosen when the
  // screen is drawn.
  screen.config.language = 1;
  add(kNotes, {.text = numberedLines(40)});
  view(kNotes, 0);
  EXPECT_EQ(row(1), "Da  : Luca Bianchi (2:332/100.7)");
  EXPECT_EQ(row(2), "A   : Mario Rossi");
  EXPECT_EQ(row(3), "Sogg: Prova");
  EXPECT_EQ(row(4), "Data: 01 Jan 95  10:00:00");
  EXPECT_EQ(screen.text(74, 25, 6), "?:AIUT");
  view(kNotes, 0, Script(3, {0, scan::down}));
  EXPECT_EQ(row(1), "Da Luca Bianchi a Mario Rossi");
}

TEST_F(ViewerTest, FromAndToLinesByTheKindOfArea) {
  constexpr int kNetmail = 0;
  // An Origin line in echomail replaces the sender's address. In netmail INTL names the
  // destination before the origin, so zone 2 goes to To and zone 1 to From, while FMPT and TOPT
  // give the points 3 and 7. For a name of UUCP the address line that opens the text is shown
  // instead. The literal is split before FMPT because F is a hex digit and would become part of
  // the \x01 escape.
  struct Case {
    int area;
    TestMessage message;
    std::string from, to;
  } cases[] = {
      {kNotes, {}, "From: Luca Bianchi (2:332/100.7)", "To  : Mario Rossi"},
      {kChat, {.text = "Ciao\r * Origin: Casa (2:332/500.3)\r"}, "From: Luca Bianchi (2:332/500.3)",
       "To  : Mario Rossi"},
      {kNetmail, {.text = "\x01INTL 2:332/100 1:123/4\r\x01" "FMPT 3\r\x01TOPT 7\rCiao\r"},
       "From: Luca Bianchi (1:0/0.3)", "To  : Mario Rossi (2:0/0.7)"},
      {kNetmail, {.from = "UUCP", .text = "From: luca@example.org (Luca B)\rCiao\r"},
       "From: luca@example.org (Luca B)", "To  : Mario Rossi (2:0/0.0)"},
      {kNetmail, {.to = "UUCP", .text = "To: anna@example.org (Anna V)\rCiao\r"},
       "From: Luca Bianchi (2:0/0.0)", "To  : anna@example.org (Anna V)"},
  };
  int netmailMessages = 0;
  for (const Case& c : cases) {
    add(c.area, c.message);
    // Netmail gets several messages, so its index moves on with each case; the other areas get one
    // message each and always show number 0.
    view(c.area, c.area == kNetmail ? netmailMessages++ : 0);
    EXPECT_EQ(row(1), c.from) << c.area;
    EXPECT_EQ(row(2), c.to) << c.area;
  }
}

TEST_F(ViewerTest, PagingStopsAtBothEnds) {
  struct Case {
    const char* name;
    int lines;
    Script script;
    int code;
    int bells;
    std::string secondRow;  // row 2 when still waiting
  } cases[] = {
      // L - 8 lines fit under the full header with the end marker: at the end at once.
      {"short: down and page down beep, Enter goes on", 17, extended(scan::down) + extended(scan::pageDown) + keys("\r"), 'N', 2, ""},
      {"short: up and page up beep at the top", 17, extended(scan::up) + extended(scan::pageUp) + keys("s"), 'S', 2, ""},
      // L - 7 lines fit, but the end marker does not: one line down reaches it.
      {"one line more needs one line down", 18, extended(scan::down) + keys("\r"), 'N', 0, ""},
      {"Enter before the end pages", 18, keys("\r\r"), 'N', 0, ""},
      {"page down shows the line after the last one shown", 100, extended(scan::pageDown), kStillWaiting, 0, "line 18"},
      {"and the next page", 100, keys("CC"), kStillWaiting, 0, "line 41"},
      {"page up goes back a page", 100, keys("CCL"), kStillWaiting, 0, "line 18"},
      {"and to the full header, not beyond", 100, keys("CCLLL"), kStillWaiting, 1, "To  : Mario Rossi"},
      {"the last page ends the paging", 30, keys("CC\r"), 'N', 1, ""},
      {"a line up that takes the end off the screen leaves the end", 40,
       keys("C") + extended(scan::up) + keys("\r"), kStillWaiting, 0, ""},
  };
  int message = 0;
  for (const Case& c : cases) {
    add(kNotes, {.text = numberedLines(c.lines)});
    // The bell count is never reset within a test, so each case is judged by its own difference.
    const int before = bells();
    EXPECT_EQ(view(kNotes, message++, c.script), c.code) << c.name;
    EXPECT_EQ(bells() - before, c.bells) << c.name;
    if (c.code == kStillWaiting) {
      EXPECT_EQ(row(2), c.secondRow) << c.name;
    }
  }
}

TEST_F(ViewerTest, AnyNumberOfLinesIsShownToTheLast) {
  // 5,000 short lines stay under the base's 30,000-byte text limit.
  std::string text;
  // Bare numbers keep the text small: 20 + 270 + 3,600 + 20,000 = 23,890 bytes with the line ends.
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + "\r";
  ASSERT_LT(text.size(), 29999u);
  add(kNotes, {.text = text});
  // Each page moves 23 lines on: well past the end, the last pages beep.
  ASSERT_EQ(view(kNotes, 0, Script(230, {0, scan::pageDown})), kStillWaiting);
  int last = 24;
  while (last > 2 && row(last) != "4999") --last;
  EXPECT_EQ(row(last), "4999");
  EXPECT_EQ(row(last - 1), "4998");
  // Nothing of the text follows it, and paging on beeped.
  for (int r = last + 1; r <= 24; ++r) EXPECT_EQ(row(r).find_first_of("0123456789"), std::string::npos) << r;
  EXPECT_GT(bells(), 0);
}

TEST_F(ViewerTest, ColoursFollowTheMessageAndTheLine) {
  const std::string text = "\x01MSGID: 1\r> quoted\rplain\r   >> deep\r" + numberedLines(30);
  // On a deleted message the kludge colour loses its bright bit, 12 & 7 = 4, while header, quotes
  // and plain text all turn to colour 2. The name is given in capitals once, as the match with the
  // user ignores case.
  struct Case {
    const char* name;
    std::string to;
    uint16_t status;
    int header, kludge, quote, plain;
  } cases[] = {
      // Defaults: B 14, C 15, D 7, E 12, F 3, G 2; background A 0.
      {"to someone else", "Anna Verdi", msgbase::kStatusStored, 14, 12, 3, 7},
      {"to the user", "MARIO ROSSI", msgbase::kStatusStored, 15, 12, 3, 7},
      {"deleted, to the user", "Mario Rossi", msgbase::kStatusDeleted, 2, 12 & 7, 2, 2},
  };
  int message = 0;
  for (const Case& c : cases) {
    add(kNotes, {.to = c.to, .text = text, .status = c.status});
    view(kNotes, message++);
    EXPECT_EQ(attr(1, 1), makeAttribute(c.header, 0)) << c.name;
    EXPECT_EQ(attr(1, 4), makeAttribute(c.header, 0)) << c.name;
    EXPECT_EQ(row(7), "\x01MSGID: 1") << c.name;
    EXPECT_EQ(attr(1, 7), makeAttribute(c.kludge, 0)) << c.name;
    EXPECT_EQ(attr(1, 8), makeAttribute(c.quote, 0)) << c.name;
    EXPECT_EQ(attr(1, 9), makeAttribute(c.plain, 0)) << c.name;
    EXPECT_EQ(attr(1, 10), makeAttribute(c.quote, 0)) << c.name;
    // The combined From/To line takes the header colour too.
    view(kNotes, message - 1, Script(5, {0, scan::down}));
    EXPECT_EQ(attr(1, 1), makeAttribute(c.header, 0)) << c.name;
  }
  // Kludge lines hidden: the text starts with the quote.
  screen.config.showKludges = 0;
  view(kNotes, 0);
  EXPECT_EQ(row(7), "> quoted");
}

TEST_F(ViewerTest, TheStatusLineNamesEveryFlagInOrder) {
  // All bits set gives the longest line possible, so this checks the order of the words and the
  // cut at the same time: "Stat: " and the words up to "UpdRq. " take 74 columns, which leaves
  // five for "Deleted ".
  add(kNotes, {.status = 0xFFFF, .attributes = 0xFFFF});
  view(kNotes, 0);
  const std::string shown = screen.text(1, 5, 79);
  EXPECT_EQ(shown,
            "Stat: Priv Crash File Trans Kill Local Hold FRq RR.Rq. IsRR. Audit UpdRq. Delet");
  // "Deleted " in the deleted-flag colour, the rest after it in the deleted-text colour.
  const int deletedAt = int(shown.find("Delet")) + 1;
  EXPECT_EQ(attr(1, 5), makeAttribute(2, 0));
  EXPECT_EQ(attr(deletedAt, 5), makeAttribute(10, 0));
  // Nothing runs into the button column.
  EXPECT_EQ(screen.text(80, 5, 1), " ");

  EXPECT_EQ(messageFlagWords(msgbase::kAttrPrivate | msgbase::kAttrLocal, msgbase::kStatusSent),
            (std::vector<std::string_view>{"Priv ", "Local ", "Sent "}));
}

TEST_F(ViewerTest, AnAttachWaitingToGoSaysWhichFileIsMissing) {
  // Only a.txt exists, so b.txt is the one file that can be reported.
  platform::testing::makeHostDir("attach");
  platform::testing::writeHostFile("attach/a.txt", "a");
  const uint16_t attach = msgbase::kAttrLocal | msgbase::kAttrFileAttached;
  add(0, {.subject = "a.txt b.txt", .attributes = attach});
  add(0, {.subject = "a.txt b.txt", .status = msgbase::kStatusStored | msgbase::kStatusSent, .attributes = attach});
  add(0, {.subject = "a.txt", .attributes = attach});
  add(kNotes, {.subject = "b.txt", .attributes = attach});
  view(0, 0);
  EXPECT_EQ(row(5), "Stat: File Local -- not sent: b.txt missing");
  // "Stat: File Local " takes 17 columns, so column 19 lies within the dashes that open the
  // warning, which has a colour of its own.
  EXPECT_EQ(attr(19, 5), makeAttribute(screen.config.colour(ColourEntry::H), screen.config.colour(ColourEntry::A)));
  // No warning is due when the message was sent already, when its files are all there, or when the
  // area is not netmail, even though b.txt is missing in the first and last of these.
  for (auto [area, message, status] : {std::tuple{0, 1, "Stat: File Local Sent"}, {0, 2, "Stat: File Local"},
                                       {kNotes, 0, "Stat: File Local"}}) {
    view(area, message);
    EXPECT_EQ(row(5), status) << area << " " << message;
  }
}

TEST_F(ViewerTest, TheButtonsShowWhereTheViewStands) {
  for (int i = 0; i < 10; ++i) add(kChat, {.text = numberedLines(100)});
  const uint8_t usable = makeAttribute(0, 7);     // O on N
  const uint8_t unusable = makeAttribute(0, 1);   // Q on P
  // Buttons are coloured by whether they can do anything: "<<<<" is off on the first message and
  // ">>>>" on the last, number 9 of 10. Four pages down give p = 18 + 3 * 23 = 87, which is page
  // 87 / 24 + 1 = 4, and the end of the 100 lines is then in view, so line down is off too.
  struct Case {
    int message;
    Script script;
    std::string buttonRow;  // columns 1 to 79
    uint8_t first, last;    // "<<<<" and ">>>>"
    uint8_t pageUp, lineDown;
  } cases[] = {
      {0, {}, " pg#1    Area#1:Italian chat    <<<<  <     msg#0/10      >  >>>>  SCAN  ?:HELP",
       unusable, usable, makeAttribute(0, 1), usable},
      {9, {}, " pg#1    Area#1:Italian chat    <<<<  <     msg#9/10      >  >>>>  SCAN  ?:HELP",
       usable, unusable, makeAttribute(0, 1), usable},
      {5, keys("CCCC"), " pg#4    Area#1:Italian chat    <<<<  <     msg#5/10      >  >>>>  SCAN  ?:HELP",
       usable, usable, usable, unusable},
  };
  for (const Case& c : cases) {
    view(kChat, c.message, c.script);
    EXPECT_EQ(screen.text(1, 25, 79), c.buttonRow) << c.message;
    EXPECT_EQ(attr(1, 25), makeAttribute(0, 7)) << "pg# in A on D";
    EXPECT_EQ(attr(33, 25), c.first) << c.message;
    EXPECT_EQ(attr(62, 25), c.last) << c.message;
    EXPECT_EQ(attr(8, 25), usable);
    EXPECT_EQ(screen.text(80, 1, 1) + screen.text(80, 2, 1) + screen.text(80, 3, 1), "OFF");
    EXPECT_EQ(screen.text(80, 9, 1) + screen.text(80, 14, 1) + screen.text(80, 18, 1) + screen.text(80, 23, 1),
              "^^vv");
    EXPECT_EQ(attr(80, 9), c.pageUp) << c.message;
    EXPECT_EQ(attr(80, 18), c.lineDown) << c.message;
  }
  // At the full header the up buttons cannot be used: ex-button text on ex-buttons.
  view(kChat, 0);
  EXPECT_EQ(attr(80, 14), makeAttribute(0, 1));
}

TEST_F(ViewerTest, AnEmptyAreaShowsItsNoticeAndRefusesWhatNeedsAMessage) {
  // Keys that need a message beep and the viewer goes on waiting; Enter, n and a still return
  // their commands. The notice must be on the screen in either case, whether or not the viewer has
  // returned.
  struct Case {
    Script script;
    int code;
    int bells;
  } cases[] = {
      {keys("r"), kStillWaiting, 1},
      {keys("V"), kStillWaiting, 1},
      {extended(scan::home), kStillWaiting, 1},
      {extended(scan::del) + keys("n"), 'N', 1},
      {keys("\r"), 'N', 0},
      {keys("a"), 'A', 0},
  };
  for (const Case& c : cases) {
    const int before = bells();
    EXPECT_EQ(view(kChat, 0, c.script), c.code);
    EXPECT_EQ(bells() - before, c.bells);
    EXPECT_EQ(row(2), "* No messages in this area! *");
    EXPECT_EQ(attr(1, 2), makeAttribute(14, 4));
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(screen.text(42, 25, 15), "    msg#0/0    ");
  }
}

TEST_F(ViewerTest, AMessageToTheUserIsReceivedOnceItsHeaderWasShown) {
  add(kChat, {.to = "mario rossi"});
  add(kChat, {.to = "Anna Verdi"});
  add(kChat, {.to = "Mario Rossi", .status = msgbase::kStatusStored | msgbase::kStatusDeleted});
  add(kChat, {.to = "Mario Rossi", .text = numberedLines(40)});
  view(kChat, 0);
  // The received mark is written when the message is shown, with no key pressed. The cases after
  // it leave it out for another addressee, a deleted message and an unknown user.
  EXPECT_TRUE(statusOf(kChat, 0) & msgbase::kStatusReceived);
  EXPECT_EQ(row(5), "Stat: Local") << "the flags shown are those read when opened";
  // The session's copy of the index record must change along with the stored one, or code reading
  // it later would see the old status.
  EXPECT_TRUE(session.state.currentIndex.status & msgbase::kStatusReceived);
  view(kChat, 1);
  EXPECT_FALSE(statusOf(kChat, 1) & msgbase::kStatusReceived);
  view(kChat, 2);
  EXPECT_FALSE(statusOf(kChat, 2) & msgbase::kStatusReceived);
  session.state.userKnown = false;
  view(kChat, 3);
  EXPECT_FALSE(statusOf(kChat, 3) & msgbase::kStatusReceived);
  session.state.userKnown = true;
  view(kChat, 0);
  EXPECT_EQ(row(5), "Stat: Local Rcvd");
}

TEST_F(ViewerTest, DeleteAndLockAreUndoneInPlace) {
  add(kChat, {});
  add(kChat, {.status = msgbase::kStatusStored | msgbase::kStatusDeleted});
  add(kChat, {.status = msgbase::kStatusStored | msgbase::kStatusLocked});
  // d and k on an unmarked message only return the command and leave the mark itself to the
  // caller. On a message already marked the viewer clears the flag and returns 0. Message 1 does
  // not become received, because it was still deleted when it was opened.
  struct Case {
    int message;
    const char* key;
    int code;
    uint16_t statusAfter;
  } cases[] = {
      {0, "d", 'D', msgbase::kStatusStored | msgbase::kStatusReceived},
      {0, "k", 'K', msgbase::kStatusStored | msgbase::kStatusReceived},
      {1, "d", 0, msgbase::kStatusStored},
      {2, "k", 0, msgbase::kStatusStored | msgbase::kStatusReceived},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view(kChat, c.message, keys(c.key)), c.code) << c.message << c.key;
    EXPECT_EQ(statusOf(kChat, c.message), c.statusAfter) << c.message << c.key;
  }
  EXPECT_EQ(out.text(), "") << "the viewer's own changes are quiet";
}

TEST_F(ViewerTest, ReplyLinksShowAndLeadOnlyInsideTheArea) {
  for (int i = 0; i < 5; ++i) add(kChat, {.to = "Anna Verdi"});
  add(kChat, {.to = "Anna Verdi", .text = numberedLines(60)});
  // Message 5 needs 60 lines so that a page down can hide its header before a link is clicked.
  setLinks(kChat, 5, 1, 2);
  setLinks(kChat, 1, 3, 4);
  setLinks(kChat, 2, 0, 4);
  setLinks(kChat, 3, 1, 0);
  setLinks(kChat, 4, 9, -2);  // purged since: both lead nowhere
  // The area holds messages 0 to 5, so the links 9 and -2 of message 4 are not shown and their
  // keys beep. A link of 0 means none: it is not shown either, yet its key returns the command
  // without a beep.
  struct Case {
    int message;
    std::string links;  // row 4 from column 58
    Script script;
    int code;
    int bells;
  } cases[] = {
      {1, "Repl:     3<- ->4", keys("+"), '+', 0},
      {1, "Repl:     3<- ->4", keys("-"), '-', 0},
      {2, "Repl:         ->4", extended(scan::ctrlLeft), '-', 0},  // no link: the main loop refuses it
      {3, "Repl:     1<-", extended(scan::ctrlRight), '+', 0},
      {4, "", keys("+-s"), 'S', 2},
      {0, "", keys("+"), '+', 0},
  };
  for (const Case& c : cases) {
    const int before = bells();
    EXPECT_EQ(view(kChat, c.message, c.script), c.code) << c.message;
    std::string links = screen.text(58, 4, 22);
    links.erase(links.find_last_not_of(' ') + 1);
    EXPECT_EQ(links, c.links) << c.message;
    EXPECT_EQ(bells() - before, c.bells) << c.message;
  }
  // The links are clicked on row 4, whether the Date line is shown or not.
  screen.backend.click(66, 4);
  EXPECT_EQ(view(kChat, 5), '-');
  screen.backend.extendedKey(scan::pageDown).click(75, 4);
  EXPECT_EQ(view(kChat, 5), '+');
}

TEST_F(ViewerTest, KeysAndClicksReturnTheirCommands) {
  for (int i = 0; i < 3; ++i) add(kChat, {.to = "Anna Verdi", .text = numberedLines(60)});
  // Message 1 of three has a neighbour on both sides and both links set, so no movement command is
  // refused for want of a target.
  setLinks(kChat, 1, 2, 2);
  struct Case {
    Script script;
    int code;
  } cases[] = {
      {extended(scan::right), 'N'}, {keys("n"), 'N'}, {extended(scan::left), 'P'}, {keys("p"), 'P'},
      {extended(scan::home), '<'}, {keys("<"), '<'}, {extended(scan::end), '>'}, {keys(">"), '>'},
      {extended(scan::ctrlEnd), 5}, {keys("\x05"), 5}, {extended(scan::ctrlRight), '+'},
      {extended(scan::ctrlLeft), '-'}, {keys("g"), 'G'}, {keys("a"), 'A'}, {keys("4"), '4'},
      {keys("t"), 'T'}, {keys("r"), 'R'}, {extended(scan::insert), 'I'}, {keys("i"), 'I'},
      {keys("f"), 'F'}, {keys("m"), 'M'}, {keys("x"), 'X'}, {extended(scan::del), 'D'},
      {keys("k"), 'K'}, {keys("!"), '!'}, {keys("j"), 'J'}, {keys("u"), 'U'}, {keys("s"), 'S'},
      {keys("w"), 'W'}, {keys("z"), 'Z'},
      // Help and back, with a key and with a click to leave the page.
      {keys("?xs"), 'S'}, {keys("\x1bqs"), 'S'},
  };
  for (const Case& c : cases) EXPECT_EQ(view(kChat, 1, c.script), c.code);
  // The screen is drawn again behind a help page closed with a click.
  screen.backend.type("?").click(40, 12);
  EXPECT_EQ(view(kChat, 1), kStillWaiting);
  EXPECT_EQ(row(2), "To  : Anna Verdi");

  // Columns match the button row: "<<<<" starts at 33, "<" is at 39, ">" at 59, ">>>>" starts at
  // 62 and SCAN at 68. A click in column 79 still counts for the OFF written down column 80.
  struct Click {
    int column, row;
    int code;
  } clicks[] = {
      {1, 25, 'A'}, {20, 25, 'A'}, {34, 25, '<'}, {39, 25, 'P'}, {50, 25, 'G'}, {59, 25, 'N'},
      {63, 25, '>'}, {69, 25, '4'}, {79, 2, 'S'},
  };
  for (const Click& c : clicks) {
    screen.backend.click(c.column, c.row);
    EXPECT_EQ(view(kChat, 1), c.code) << c.column << "," << c.row;
  }

  // Refused keys and empty cells beep and change nothing.
  const int before = bells();
  screen.backend.type("eb").extendedKey(scan::f5).click(10, 12).type("s");
  EXPECT_EQ(view(kChat, 1), 'S');
  EXPECT_EQ(bells() - before, 4);
}

TEST_F(ViewerTest, ClickingTheScrollRowsScrollsAnywhereOnThem) {
  add(kChat, {.to = "Anna Verdi", .text = numberedLines(60)});
  // The rows clicked lie beside the arrows, which are drawn on rows 9, 14, 18 and 23, so each
  // button must answer on more than its arrow's row and in any of the columns tried. Six lines
  // down lead from p = -5 to 1.
  struct Case {
    std::vector<std::array<int, 2>> clicks;
    std::string secondRow;
  } cases[] = {
      {{{40, 17}, {40, 17}, {40, 17}, {40, 17}, {40, 17}, {40, 17}}, "line 1"},  // line down, mid-text
      {{{80, 22}}, "line 18"},                                                  // page down
      {{{80, 22}, {1, 10}}, "To  : Anna Verdi"},                                 // and page up
      {{{80, 22}, {80, 13}}, "line 17"},                                         // line up
  };
  for (const Case& c : cases) {
    for (auto [column, r] : c.clicks) screen.backend.click(column, r);
    EXPECT_EQ(view(kChat, 0), kStillWaiting);
    EXPECT_EQ(row(2), c.secondRow);
  }
}

TEST_F(ViewerTest, MessageBytesReachTheScreenOnlyAsGlyphs) {
  const std::string hostile = "\x1b[2J\x1b]0;title\x07\x1b[31mred\tTAB\x08\x0c\x0e end";
  add(kChat, {.to = "Anna Verdi", .subject = std::string(72, 'S'), .text = hostile + "\rnext\r"});
  view(kChat, 0);
  std::string shown = hostile;
  // Only the TAB is expanded; the other control bytes each take one cell, which is why the ESC
  // sequences still count towards the column.
  shown.replace(shown.find('\t'), 1, "  ");  // "red" ends in column 22: the TAB fills to 25
  EXPECT_EQ(screen.text(1, 7, int(shown.size())), shown);
  EXPECT_EQ(row(8), "next");
  EXPECT_EQ(row(1).substr(0, 6), "From: ");
  // A subject too long for the screen is cut before the button column.
  EXPECT_EQ(screen.text(1, 3, 80), "Subj: " + std::string(72, 'S') + " F");
  EXPECT_EQ(screen.backend.bellCount(), 0) << "a BEL byte in a text is a glyph, not a bell";
}

TEST_F(ViewerTest, TheExternalViewerWhenAskedForAndWhenAlwaysUsed) {
  // No viewer command: the external viewer tells so and waits for a key, then
  // the message comes back as it was.
  screen.config.viewerCommand = {};
  add(kChat, {.to = "Anna Verdi", .text = numberedLines(60)});
  EXPECT_EQ(view(kChat, 0, keys("CVx")), kStillWaiting);
  EXPECT_EQ(row(2), "line 18");
  EXPECT_NE(platform::testing::readHostFile("msgtmp").find("line 59"), std::string::npos);

  // Always used: only the buttons are drawn over what it left, and the viewer
  // counts as at the end.
  screen.config.viewerUse = 2;
  const int before = bells();
  EXPECT_EQ(view(kChat, 0, keys("x") + extended(scan::down) + keys("C\r")), 'N');
  EXPECT_EQ(bells() - before, 2 + 1) << "the notice once, then line and page down refused";
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(screen.text(33, 25, 4), "<<<<");
  EXPECT_EQ(screen.text(80, 1, 1), "O");
  // An empty area still shows its notice.
  EXPECT_EQ(view(kNotes, 0), kStillWaiting);
  EXPECT_EQ(row(2), "* No messages in this area! *");
}

}  // namespace
}  // namespace reader
