/*
 * Runs real commands through the interpreter named in COMSPEC to check the external viewer and the
 * interactive shell from start to return. The sample message carries shell syntax and a terminal
 * control sequence, and the viewer test looks for the file that such text would create if it were
 * run. One key is queued before each call, and whether it was taken tells a call that waited for
 * the user from one that returned by itself.
 */
#include "reader/outside/external_viewer.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "msgbase/testing/test_base.h"
#include "platform/headless.h"
#include "platform/testing/scratch_dir.h"
#include "reader/outside/dos_shell.h"
#include "reader/outside/export.h"
#include "reader/session/session.h"
#include "reader/testing/watching_backend.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;
using msgbase::testing::TestMessage;

constexpr int kChat = 1;
// Names the true result of withOneKey in the expectations: the queued key was taken.
constexpr bool kWaitedForKey = true;

class OutsideProgramTest : public msgbase::testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    TestMessage hostile;
    // If the subject or the text were run as shell input, touch would create the file "pwned",
    // which the viewer test expects to be absent or empty.
    hostile.subject = "$(touch pwned); `touch pwned`";
    hostile.text = "Hello\r\x1b[2J'; touch pwned; '\r";
    appendTestMessage(base, kChat, hostile);
    session.state.currentArea = kChat;
    session.state.messageCount = 1;
    backend.setIdlePollLimit(1000);
    backend.console = &console;
    setUpScreen(session.screen);
    ::setenv("COMSPEC", "/bin/sh", 1);
  }
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  void TearDown() override { ::unsetenv("COMSPEC"); }

  // Runs `call` with one key queued; true when the key was taken.
  template <typename Call>
  bool withOneKey(Call call) {
    backend.key(' ');
    // Emptied so that a text found here afterwards was shown by this call and not by an earlier
    // one.
    backend.shown.clear();
    call();
    return backend.scriptEnded();
  }
  std::string exportedText() {
    platform::File out = platform::File::open("expected.txt", platform::FileMode::create);
    exportMessage(session, out, false);
    out.close();
    return platform::testing::readHostFile("expected.txt");
  }

  // The order of these members matters: the console is built on the backend, and the session on
  // the console and the configuration. The tests change `config` after the session exists and rely
  // on the session seeing it.
  testing::WatchingBackend backend;
  ReaderConfig config = defaultReaderConfig();
  platform::Console console{backend};
  Session session{base, console, config};
};

TEST_F(OutsideProgramTest, TheViewerShowsTheExportOfTheMessage) {
  config.viewerUse = 1;
  // With sh -c, the first word after the script becomes $0, so the file name that is added to the
  // command reaches cp as its source.
  config.viewerCommand.assign("sh -c 'cp \"$0\" seen.txt'");
  // A viewer that succeeds returns without a wait, so the key is still queued.
  EXPECT_NE(withOneKey([&] { externalViewer(session); }), kWaitedForKey);
  EXPECT_EQ(platform::testing::readHostFile("seen.txt"), exportedText());
  EXPECT_EQ(platform::testing::readHostFile("msgtmp"), exportedText());  // left on disk
  EXPECT_EQ(platform::testing::readHostFile("pwned"), "");
}

TEST_F(OutsideProgramTest, AViewerThatFailsLeavesItsMessageUntilAKey) {
  // In the third case the notice takes the key and "true" then runs without a wait. In the last,
  // the blank command makes the viewer count as not set although `viewerUse` is 2, and nothing is
  // run.
  struct Case {
    uint8_t viewerUse;
    const char* command;
    bool waited;
    std::string shown;  // expected somewhere on the screen before the key
  } cases[] = {
      {1, "LIST", kWaitedForKey, "LIST: not found"},
      {1, "sh -c 'echo broken >&2; exit 3'", kWaitedForKey, "Exit code 3"},
      {0, "true", kWaitedForKey, "You didn't set the External Viewer"},
      {2, "   ", kWaitedForKey, "You didn't set the External Viewer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    config.viewerUse = c.viewerUse;
    config.viewerCommand.assign(c.command);
    EXPECT_EQ(withOneKey([&] { externalViewer(session); }), c.waited);
    EXPECT_NE(backend.shown.find(c.shown), std::string::npos) << backend.shown;
    // The message is written in every case, even when no viewer was set.
    EXPECT_EQ(platform::testing::readHostFile("msgtmp"), exportedText());
  }
}

TEST_F(OutsideProgramTest, ViewerCommandLinesNameTheFileAsOneWord) {
  EXPECT_EQ(viewerCommandLine("less -R"), "less -R msgtmp");
  // A file that exists under another spelling of the same DOS name is the one used, so the command
  // line takes its spelling from the disk.
  platform::testing::writeHostFile("MsgTmp", "old");
  EXPECT_EQ(viewerCommandLine("less"), "less MsgTmp");
}

TEST_F(OutsideProgramTest, TheShellReportsAnInterpreterThatCannotStart) {
  struct Case {
    const char* interpreter;
    int language;
    int result;
    bool waited;
    std::string shown;
  } cases[] = {
      {"true", 0, 0, false, ""},
      {"/no/such/shell", 0, 1, true, "Error executing shell /no/such/shell\nPress any key to continue\n"},
      {"/no/such/shell", 1, 1, true, "Errore nell'eseguire la shell /no/such/shell\nPremi un tasto per continuare\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interpreter);
    ::setenv("COMSPEC", c.interpreter, 1);
    clearScreen(session.screen);
    int result = -1;
    EXPECT_EQ(withOneKey([&] { result = dosShell(session, c.language); }), c.waited);
    EXPECT_EQ(result, c.result);
    EXPECT_NE(backend.shown.find(c.shown), std::string::npos) << backend.shown;
    // A shell that ran leaves the queued key behind; it is taken here so that the next case starts
    // with only its own.
    if (!c.waited) console.readKey();
  }
}

}  // namespace
}  // namespace reader
