// The viewer, the message list and the area list on screens of several sizes,
// and across a resize of the terminal while they are shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/testing/test_base.h"
#include "platform/keys.h"
#include "reader/reading/area_selection.h"
#include "reader/reading/message_list.h"
#include "reader/reading/thread_list.h"
#include "reader/reading/viewer.h"
#include "reader/testing/pick_list_test_fixture.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;
using msgbase::testing::TestMessage;
using testing::extended;
using testing::keys;
namespace scan = platform::keys::scan;

constexpr int kChat = 1;
constexpr int kStillWaiting = -1;

struct Size {
  int width, rows;
};
constexpr Size kSizes[] = {{80, 25}, {132, 50}, {200, 60}};

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ScreenSizesTest : public testing::PickListTest {
 protected:
  void SetUp() override {
    PickListTest::SetUp();
    session.state.userKnown = true;
    screen.config.setFollowTerminal();
  }

  // The reader starts in a terminal of this size.
  void startIn(Size size) {
    screen.backend.resize(size.width, size.rows);
    screen.console.keyWaiting();
    setUpScreen(screen.ctx);
  }

  void enter(int area) {
    session.state.currentArea = int16_t(area);
    session.state.messageCount = int16_t(msgbase::messageCountOf(base, area));
  }

  int view(int message) {
    session.state.currentMessage = int16_t(message);
    try {
      return int(viewMessage(session, session.state.currentArea, message));
    } catch (const platform::HeadlessScriptEnded&) {
      return kStillWaiting;
    }
  }

  int width() const { return screen.console.screenWidth(); }
  int rows() const { return screen.console.screenLength(); }
  // A row left of the right-edge buttons, trailing blanks cut.
  std::string row(int r) const { return trimmed(screen.text(1, r, width() - 1)); }
  std::string cells(int column, int r, int length) const { return screen.text(column, r, length); }

  // The number at the start of the row under the highlight bar, or -1.
  int highlightedNumber(int firstRow, int digits) const {
    const uint8_t bar = platform::makeAttribute(screen.config.colour(ColourEntry::A), screen.config.colour(ColourEntry::M));
    for (int r = firstRow; r < rows(); ++r)
      if (screen.attributeAt(1, r) == bar) return std::stoi(screen.text(1, r, digits));
    return -1;
  }
};

// A paragraph without line ends, wrapped at the text width.
const std::string kParagraph = [] {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word" + std::to_string(i % 10) + " ";
  return text + "\r";
}();

TEST_F(ScreenSizesTest, TheViewerFillsTheScreenAtEverySize) {
  appendTestMessage(base, kChat, {.text = kParagraph});
  appendTestMessage(base, kChat, {});
  enter(kChat);
  for (const Size size : kSizes) {
    SCOPED_TRACE(size.width);
    startIn(size);
    ASSERT_EQ(width(), size.width);
    ASSERT_EQ(rows(), size.rows);
    EXPECT_EQ(view(0), kStillWaiting);
    const int w = size.width, l = size.rows;
    // From seven extra columns on, the search button takes seven of them.
    const int extra = w == 80 ? 0 : w - 80 - 7;
    // The text wraps at the screen's width less two columns, at a blank.
    const std::string first = row(7);
    EXPECT_LE(int(first.size()), w - 2);
    EXPECT_GT(int(first.size()), w - 2 - 7);
    EXPECT_EQ(first.substr(0, 12), "word0 word1 ");
    // The right edge and the button row.
    EXPECT_EQ(cells(w, 1, 1) + cells(w, 2, 1) + cells(w, 3, 1), "OFF");
    EXPECT_EQ(cells(w, l - 7, 1), "v");
    EXPECT_EQ(cells(w, l - 15, 1), "^");
    EXPECT_EQ(cells(1, l, 6), " pg#1 ");
    EXPECT_EQ(cells(33 + extra, l, 8), "<<<<  < ");
    EXPECT_EQ(cells(58 + extra, l, 8), " >  >>>>");
    EXPECT_EQ(cells(w - 6, l, 6), "?:HELP");
    EXPECT_EQ(cells(67 + extra, l, 13), w == 80 ? " SCAN  ?:HELP" : " SCAN   FIND ");
    EXPECT_NE(cells(8, l, 24 + extra).find("Area#1:Italian chat"), std::string::npos);
    EXPECT_EQ(trimmed(cells(42 + extra, l, 15)), "    msg#0/2");
    EXPECT_EQ(cells(w - 10, 1, 8), "12:00:00");  // the clock in the top right corner
    // The buttons answer where they are drawn.
    screen.backend.click(59 + extra, l);
    EXPECT_EQ(view(0), int(Command::next));
    screen.backend.click(w - 3, l);  // help, closed by a key
    screen.backend.type(" ");
    EXPECT_EQ(view(0), kStillWaiting);
    EXPECT_EQ(cells(w - 6, l, 6), "?:HELP");
    screen.backend.click(w - 10, l);
    EXPECT_EQ(view(0), int(w == 80 ? Command::personalMail : Command::search));
    screen.backend.click(w - 17, l);
    EXPECT_EQ(view(0), int(w == 80 ? Command::last : Command::personalMail));
  }
  // In Italian, and on the narrowest screen with room for it.
  screen.config.language = 1;
  startIn({87, 25});
  EXPECT_EQ(view(0), kStillWaiting);
  EXPECT_EQ(cells(67, 25, 20), " SCAN  CERCA  ?:AIUT");
}

TEST_F(ScreenSizesTest, AResizeRedrawsTheViewerOnTheSameLineOfText) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r";
  appendTestMessage(base, kChat, {.text = kParagraph + text});
  enter(kChat);
  // Two pages on at 80 x 25 (p = 41: the wrapped paragraph takes the first
  // lines), then the terminal grows.
  const auto twoPagesThenGrow = [&] {
    startIn({80, 25});
    screen.backend.extendedKey(scan::pageDown).extendedKey(scan::pageDown).resize(132, 50);
  };
  startIn({80, 25});
  screen.backend.extendedKey(scan::pageDown).extendedKey(scan::pageDown);
  EXPECT_EQ(view(0), kStillWaiting);
  const std::string topAt80 = row(2);

  twoPagesThenGrow();
  EXPECT_EQ(view(0), kStillWaiting);
  EXPECT_EQ(width(), 132);
  EXPECT_EQ(rows(), 50);
  EXPECT_EQ(row(2), topAt80);  // the same line of text at the top
  EXPECT_EQ(cells(126, 50, 6), "?:HELP");
  EXPECT_EQ(cells(132, 1, 1), "O");

  // One more page on the larger screen, then it shrinks: the view stays put,
  // and a line down goes on from there.
  twoPagesThenGrow();
  screen.backend.extendedKey(scan::pageDown);
  EXPECT_EQ(view(0), kStillWaiting);
  const std::string topAt132 = row(2);
  twoPagesThenGrow();
  screen.backend.extendedKey(scan::pageDown).resize(90, 30).extendedKey(scan::down);
  EXPECT_EQ(view(0), kStillWaiting);
  EXPECT_EQ(rows(), 30);
  EXPECT_EQ(row(1).substr(0, 5), "From ");
  const int top = std::stoi(topAt132.substr(5));
  EXPECT_EQ(row(2), "line " + std::to_string(top + 1));

  // A terminal below 80 x 25 leaves the screen at 80 x 25.
  screen.backend.resize(70, 20);
  EXPECT_EQ(view(0), kStillWaiting);
  EXPECT_EQ(width(), 80);
  EXPECT_EQ(rows(), 25);
  EXPECT_EQ(cells(75, 25, 5), ":HELP");
}

TEST_F(ScreenSizesTest, TheMessageListGivesTheNamesAndTheSubjectTheWidth) {
  const std::string longName = "Giovanni Battista Lombardi";  // 26 characters
  const std::string longSubject(60, 's');
  for (int i = 0; i < 60; ++i)
    appendTestMessage(base, kChat, {.to = "All", .from = longName, .subject = longSubject});
  enter(kChat);
  for (const Size size : kSizes) {
    SCOPED_TRACE(size.width);
    startIn(size);
    const int w = size.width, l = size.rows;
    session.state.currentMessage = 30;
    screen.backend.type("?").type(" ");  // the help page and back
    try {
      messageList(session);
    } catch (const platform::HeadlessScriptEnded&) {
    }
    const int name = w == 80 ? 20 : w == 132 ? 33 : 35;
    const int subject = w - 10 - 2 * name;
    EXPECT_EQ(cells(1, 1, 6 + name + 1 + 2), " msg# From" + std::string(size_t(name - 4 + 1), ' ') + "To");
    EXPECT_EQ(cells(7 + 2 * (name + 1), 1, 7), "Subject");
    const int rowOf30 = 2 + 30 % (l - 2);
    EXPECT_EQ(trimmed(cells(7, rowOf30, name)), longName.substr(0, size_t(name)));
    EXPECT_EQ(trimmed(cells(7 + 2 * (name + 1), rowOf30, subject)), longSubject.substr(0, size_t(subject)));
    EXPECT_EQ(highlightedNumber(2, 5), 30);
    // The thread view and the search have buttons where the row has room.
    EXPECT_EQ(cells(w - 41, l, 41), w == 80 ? std::string(14, ' ') + "DELETE ABORT   TEXT  ?:HELP"
                                            : " FIND   TREE  DELETE ABORT   TEXT  ?:HELP");
    EXPECT_EQ(cells(1, l, 13), " Area#    1 :");
    EXPECT_EQ(cells(w, 5, 1), "v");
    // TEXT opens the highlighted message; TREE and FIND hand on to the
    // thread view and the search.
    session.state.currentMessage = 5;
    screen.backend.click(w - 10, l);
    messageList(session);
    EXPECT_EQ(session.state.currentMessage, 5);
    if (w == 80) continue;
    struct Button {
      int column;
      bool threadView;
      Command followUp;
    } buttons[] = {{w - 34, true, Command::messageList}, {w - 41, false, Command::search}};
    for (const Button& button : buttons) {
      session.state.threadView = false;
      screen.backend.click(button.column, l);
      messageList(session);
      EXPECT_EQ(session.state.threadView, button.threadView);
      EXPECT_EQ(std::exchange(session.state.followUp, Command::none), button.followUp);
    }
  }
  // One button's room: the thread view's; then both, in Italian.
  const auto showList = [&](Size size) {
    startIn(size);
    try {
      messageList(session);
    } catch (const platform::HeadlessScriptEnded&) {
    }
  };
  showList({87, 25});
  EXPECT_EQ(cells(51, 25, 36), "   TREE  DELETE ABORT   TEXT  ?:HELP");
  screen.config.language = 1;
  showList({94, 25});
  EXPECT_EQ(cells(52, 25, 42), " CERCA  ALBERO  CANC  ANNULL TESTO  ?:AIUT");
}

TEST_F(ScreenSizesTest, AResizeKeepsTheListsOnTheirHighlightedEntry) {
  for (int i = 0; i < 60; ++i) appendTestMessage(base, kChat, {.subject = "Subject " + std::to_string(i)});
  enter(kChat);
  startIn({80, 25});
  session.state.currentMessage = 30;  // on the page of 23..45 at 80 x 25
  screen.backend.extendedKey(scan::down).resize(132, 50);
  try {
    messageList(session);
  } catch (const platform::HeadlessScriptEnded&) {
  }
  EXPECT_EQ(rows(), 50);
  EXPECT_EQ(std::stoi(cells(1, 2, 5)), 0);  // pages of 48 now
  EXPECT_EQ(highlightedNumber(2, 5), 31);
  EXPECT_EQ(cells(132 - 6, 50, 6), "?:HELP");
  session.state.currentMessage = 50;
  screen.backend.extendedKey(scan::up).resize(200, 60).type("\r");
  messageList(session);
  EXPECT_EQ(rows(), 60);
  EXPECT_EQ(session.state.currentMessage, 49);

  // The area list: 64 slots, pages of 24, then of 49, then of 29.
  startIn({80, 25});
  queue(extended(scan::pageDown));  // 31 on the page of 40: entry 47
  screen.backend.resize(132, 50);
  EXPECT_EQ(run([&] { return selectArea(session, false, false, 31); }), std::nullopt);
  EXPECT_EQ(highlightedNumber(1, 5), 47);
  EXPECT_EQ(std::stoi(cells(1, 1, 5)), 0);
  const std::string prompt = "Select area with cursor keys (Enter accepts; PgUp/PgDn scrolls) or with mouse";
  EXPECT_EQ(row(50).find(prompt), (prompt.size() + 131) / 2 - prompt.size());
  EXPECT_EQ(cells(132, 1, 1), "^");
  screen.backend.resize(90, 30).type("\r");
  EXPECT_EQ(run([&] { return selectArea(session, false, false, 1); }), 1);
  EXPECT_EQ(rows(), 30);
}

// F1 opens the help page of every screen that has one, as "?" does.
TEST_F(ScreenSizesTest, F1OpensEachScreensHelpPage) {
  appendTestMessage(base, kChat, {});
  enter(kChat);
  struct Case {
    const char* title;
    std::function<void()> show;
  } const cases[] = {
      {"Vellumor main (text-viweing) screen help", [&] { viewMessage(session, kChat, 0); }},
      {"Message list", [&] { messageList(session); }},
      {"Message list", [&] { threadList(session); }},
      {"Message area selection", [&] { selectArea(session, false, false, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    startIn({80, 25});
    screen.backend.extendedKey(scan::f1);
    EXPECT_THROW(c.show(), platform::HeadlessScriptEnded);
    EXPECT_EQ(row(1), c.title);
  }
}

TEST_F(ScreenSizesTest, AHelpPageFollowsAResizeAndTheListUnderItIsDrawnAnew) {
  for (int i = 0; i < 60; ++i) appendTestMessage(base, kChat, {});
  enter(kChat);
  const auto listWithHelp = [&](bool close) {
    startIn({80, 25});
    session.state.currentMessage = 30;
    screen.backend.type("?").resize(132, 50);
    if (close) screen.backend.type(" ");
    try {
      messageList(session);
    } catch (const platform::HeadlessScriptEnded&) {
    }
  };
  listWithHelp(false);  // still on the help page
  EXPECT_EQ(rows(), 50);
  EXPECT_EQ(row(1), "Message list");
  const std::vector<std::string> page = platform::screenRows(screen.console);
  EXPECT_NE(std::find(page.begin(), page.end(), "Press any key to continue"), page.end());
  EXPECT_EQ(row(50), "");

  listWithHelp(true);
  EXPECT_EQ(highlightedNumber(2, 5), 30);
  EXPECT_EQ(row(1).substr(0, 10), " msg# From");
  EXPECT_EQ(cells(132 - 6, 50, 6), "?:HELP");
}

}  // namespace
}  // namespace reader
