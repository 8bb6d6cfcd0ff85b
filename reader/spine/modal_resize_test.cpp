// Prompts, questions, notices and forms shown over a screen follow a resize of
// the terminal while they wait: the screen below is drawn anew at the new size,
// the modal over it at its new place with what was typed, and the modal then
// takes its keys as before.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "msgbase/base_lock.h"
#include "msgbase/message_index.h"
#include "msgbase/testing/test_base.h"
#include "platform/keys.h"
#include "reader/compose/header_form.h"
#include "reader/spine/main_loop.h"
#include "reader/spine/screens.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;
using testing::extended;
using testing::keys;
namespace scan = platform::keys::scan;

constexpr int kChat = 1;
constexpr int kMessages = 30;

std::string shades(int count) { return std::string(size_t(count), '\xB0'); }

class ModalResizeTest : public msgbase::testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    screen.config.setFollowTerminal();
    for (int i = 0; i < kMessages; ++i)
      appendTestMessage(base, kChat, {.subject = "Subject " + std::to_string(i)});
    session.state.userKnown = true;
    enterArea(session, kChat);
    platform::testing::writeHostFile("MsgTmp", "Body\n");
  }

  // The reader in an 80 x 25 terminal, the script queued, then `run` until the
  // script ends or the user stops.
  void start(const std::function<void()>& script, const std::function<void()>& run) {
    screen.backend.resize(80, 25);
    screen.console.keyWaiting();
    setUpScreen(screen.ctx);
    session.state.currentMessage = int16_t(message);
    session.state.quitRequested = false;
    script();
    try {
      run();
    } catch (const platform::HeadlessScriptEnded&) {
    }
  }
  void mainLoop() { runMainLoop(session, screens); }

  std::string cells(int column, int row, int length) const { return screen.text(column, row, length); }
  // The cursor shown, 1-based.
  std::pair<int, int> cursor() const {
    return {screen.backend.shownCursor().x + 1, screen.backend.shownCursor().y + 1};
  }
  bool highlighted(int row) const {
    return screen.attributeAt(1, row) ==
           platform::makeAttribute(screen.config.colour(ColourEntry::A), screen.config.colour(ColourEntry::M));
  }

  testing::ToolkitScreen screen;
  Session session{base, screen.console, screen.config};
  Screens screens = readerScreens();
  int message = 3;  // the message read at the start
};

TEST_F(ModalResizeTest, AModalFollowsAResizeOverTheScreenBelowAndGoesOn) {
  base.locks.wait = std::chrono::milliseconds(20);
  msgbase::Base other;  // another program, holding the base while the list deletes
  msgbase::openBase(other, msgbase::kWholeBase);
  ComposedMessage form;
  const auto headerFormRun = [&] {
    form = {};
    form.area = kChat;
    form.sender = "Mario Rossi";
    form.recipient = "Luca Bianchi";
    form.subject = "Prova";
    headerForm(session, screens, form);
  };
  const auto viewer = [&] { mainLoop(); };

  struct Case {
    const char* name;
    int message;
    testing::Script before;  // up to the resize: the modal opened, something typed
    int width, rows;
    std::function<void()> run;
    std::function<void()> shown;  // what the screen shows after the resize
    std::string after;            // keys after the resize
    std::function<void()> done;
    bool baseBusy = false;  // another program holds the base
  } cases[] = {
      {"the go-to prompt over the viewer, the cursor moved back in the line", 3, keys("G1") + extended(scan::left), 132, 50, viewer,
       [&] {
         EXPECT_EQ(cells(126, 50, 6), "?:HELP");  // the viewer at the new size
         EXPECT_NE(cells(1, 50, 132).find("msg#3/30"), std::string::npos);
         EXPECT_EQ(cells(28, 12, 1) + cells(104, 12, 1), "\xDA\xBF");  // the box centred on 132 columns
         EXPECT_EQ(cells(30, 13, 36), "Please insert message number: 1" + shades(5));
         EXPECT_EQ(cursor(), std::pair(60, 13));  // before the 1, where Left put it
       },
       "2\rS", [&] { EXPECT_EQ(session.state.currentMessage, 21); }},
      {"the question at the end of the area over the viewer", kMessages - 1, keys("N"), 200, 60, viewer,
       [&] {
         EXPECT_EQ(cells(194, 60, 6), "?:HELP");
         EXPECT_EQ(cells(62, 10, 1) + cells(138, 13, 1), "\xDA\xD9");
         EXPECT_EQ(cells(95, 12, 10), ">YES<   No");
       },
       "nG5\rS", [&] { EXPECT_EQ(session.state.currentMessage, 5); }},  // no: the viewer again
      {"a notice over the message list", 3, keys("TD"), 132, 50, viewer,
       [&] {
         EXPECT_EQ(cells(1, 1, 10), " msg# From");
         EXPECT_EQ(cells(126, 50, 6), "?:HELP");
         EXPECT_TRUE(highlighted(5)) << "message 3 stays highlighted";
         EXPECT_EQ(cells(28, 12, 1), "\xDA");
         EXPECT_EQ(cells(32, 13, 35), "Another program is writing the base");
       },
       // The list again, left; the stop is told busy too.
       " \x1b" "S ", [&] { EXPECT_EQ(msgbase::readIndexRecord(base, kChat, 3).status & msgbase::kStatusDeleted, 0); },
       true},
      {"a name in the alias form over the header form", 3, keys("FAnna") + extended(scan::left), 200, 60, headerFormRun,
       [&] {
         EXPECT_EQ(cells(1, 1, 20), "From   : Mario Rossi");
         EXPECT_EQ(cells(190, 1, 8), "12:00:00");
         EXPECT_EQ(cells(62, 12, 1), "\xDA");
         EXPECT_EQ(cells(64, 13, 32), "Insert new name for sender: Anna");
         EXPECT_EQ(cursor(), std::pair(95, 13));
         EXPECT_EQ(cells(1, 60, 22), "F9 for alias expansion");  // the hint on the new last row
         EXPECT_EQ(cells(1, 25, 22), std::string(22, ' '));
       },
       "x\r\x1by", [&] { EXPECT_EQ(form.sender, "Annxa"); }},
      {"the search form over the viewer", 3, keys("/abc"), 132, 50, viewer,
       [&] {
         EXPECT_EQ(cells(126, 50, 6), "?:HELP");
         EXPECT_EQ(cells(28, 9, 1), "\xDA");
         EXPECT_EQ(cells(30, 10, 10), "Find: abc" + shades(1));
         EXPECT_EQ(cells(30, 14, 13), "Type the text");
         EXPECT_EQ(cursor(), std::pair(39, 10));
       },
       "\r\r S", [&] { EXPECT_EQ(session.state.search.typed, "abc"); }},  // searched, nothing found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    message = c.message;
    std::optional<msgbase::Result<msgbase::BaseLock>> held;
    if (c.baseBusy) held.emplace(msgbase::lockWholeBase(other));
    const auto upToTheResize = [&] {
      testing::play(screen.backend, c.before);
      screen.backend.resize(c.width, c.rows);
    };
    start(upToTheResize, c.run);
    EXPECT_EQ(screen.console.screenWidth(), c.width);
    EXPECT_EQ(screen.console.screenLength(), c.rows);
    c.shown();

    start([&] {
      upToTheResize();
      screen.backend.type(c.after);
    }, c.run);
    EXPECT_TRUE(screen.backend.scriptEnded());
    c.done();
  }
}

}  // namespace
}  // namespace reader
