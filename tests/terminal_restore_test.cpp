// The reader on a real terminal ended or interrupted every way it can be: the
// terminating signals, a stop and a continue, the crash signals, a burst of
// resizes, a fatal error, a child program killed under it. Each time the
// terminal's modes after the reader are the very modes before it (`stty -g`
// byte for byte), the cursor shows, the screen modes are off, and the shell
// sees the exit status it should: 128 + N for a signal's death.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/scratch_dir.h"
#include "reader/config/reader_config.h"
#include "tmux_session.h"

namespace vellumor_tests {
namespace {

using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using platform::testing::writeHostFile;

// A child program that leaves the terminal as a crashed full-screen program
// would (raw modes, no echo, the cursor hidden, its own screen on), says where
// it runs, and waits to be killed.
constexpr const char* kUnrulyChild =
    "#!/bin/sh\n"
    "stty raw -echo -icanon -isig\n"
    "printf '\\033[?25l\\033[?1049h\\033[?1000h'\n"
    "echo $$ > child.pid\n"
    "exec sleep 600\n";

// The run in the pane, with job control on as in a user's shell, so that a
// stop is a real stop (the process group is not orphaned) and the shell
// continues the reader with `fg` once the test says so.
std::string driverScript() {
  // A shell that acts on a foreground job dying of SIGINT only through a trap
  // (the job still gets the default action) goes on to report it.
  return std::string("set -m\ntrap : INT\n") + kCrashPlainly +
         "\ncd point\n"
         "stty -g > ../before.txt\n"
         "sh -c 'echo $$ > reader.pid; exec \"$0\" \"$@\"' '" + VELLUMOR_PROGRAM + "' /U=0\n"
         "code=$?\n"
         "if [ $code = " + std::to_string(128 + SIGTSTP) + " ]; then\n"
         "  stty -g > ../stopped.txt\n"
         "  echo STOPPED\n"
         "  while [ ! -e ../continue ]; do sleep 0.05; done\n"
         "  fg >/dev/null\n"
         "  code=$?\n"
         "fi\n"
         "stty -g > ../after.txt\n"
         "echo $code > ../exit.txt\n"
         "echo FINISHED\n"
         "sleep 600\n";
}

int pidIn(const std::string& file) {
  int pid = 0;
  waitUntilTrue([&] {
    if (!std::filesystem::exists(file)) return false;
    const std::string text = readHostFile(file);
    if (text.empty() || text.back() != '\n') return false;
    pid = std::atoi(text.c_str());
    return true;
  });
  return pid;
}

#define ASSERT_SHOWN(session, text) ASSERT_TRUE((session).waitFor(text)) << (session).screen()

constexpr const char* kViewerShown = "msg#0/19";

struct ReaderRun {
  TmuxSession& session;
  int reader;  // the reader's process id
};

void signal(const ReaderRun& run, int number) { ASSERT_EQ(kill(run.reader, number), 0) << strsignal(number); }

void stopThenContinue(const ReaderRun& run) {
  signal(run, SIGTSTP);
  ASSERT_SHOWN(run.session, "STOPPED");
  // While stopped, the terminal is the shell's, in the modes it had.
  EXPECT_EQ(readHostFile("stopped.txt"), readHostFile("before.txt"));
  EXPECT_EQ(run.session.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(run.session.paneFormat("#{cursor_flag}"), "1");
  writeHostFile("continue", "");
  // Continued: the reader takes the terminal again and paints the screen anew.
  ASSERT_TRUE(run.session.waitForPane("#{alternate_on}", "1"));
  ASSERT_SHOWN(run.session, kViewerShown);
  ASSERT_SHOWN(run.session, "?:HELP");
  run.session.sendText("s");
}

// True once the viewer is laid out at `width` x `rows`: its button row, the
// last, ends with the help button at the right edge.
bool viewerLaidOut(TmuxSession& session, int width, int rows) {
  return waitUntilTrue([&] {
    std::vector<std::string> lines;
    std::istringstream text(session.screen());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return int(lines.size()) == rows && int(lines.back().size()) == width - 1 && lines.back().ends_with("?:HELP");
  });
}

void resizeStorm(const ReaderRun& run) {
  for (auto [width, height] : {std::pair{40, 12}, {120, 40}, {70, 20}, {100, 30}, {30, 8}, {132, 43}, {90, 28}})
    run.session.resize(width, height);
  ASSERT_TRUE(viewerLaidOut(run.session, 90, 28)) << run.session.screen();
  ASSERT_SHOWN(run.session, kViewerShown);
  run.session.sendText("s");
}

// The texts of the area go away under the reader, which then reads the next
// message.
void baseGoesAway(const ReaderRun& run) {
  std::filesystem::remove("point/msg/MPKT0001.VYN");
  run.session.sendText("n");
}

// The external viewer, the DOS shell or the outside editor runs, and dies of
// SIGKILL; the reader takes the terminal again and is left with its quit key.
// After a command line that failed, the reader says how it ended first (an
// interactive shell ends as the user likes).
void childKilled(const ReaderRun& run, const std::string& key, bool failureShown) {
  run.session.sendText(key);
  const int child = pidIn("point/child.pid");
  ASSERT_GT(child, 1);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  if (failureShown) {
    ASSERT_SHOWN(run.session, "Press any key to continue");
    // By the signal, or through an interpreter that reports it as 128 + 9.
    const std::string failure = run.session.screen();
    EXPECT_TRUE(failure.find("Ended by signal 9") != std::string::npos ||
                failure.find("Exit code 137") != std::string::npos)
        << failure;
    run.session.sendText(" ");
  }
  ASSERT_TRUE(run.session.waitForPane("#{alternate_on}", "1"));
  ASSERT_SHOWN(run.session, "?:HELP");
  run.session.sendText("s");
}

struct Case {
  const char* name;
  std::function<void(const ReaderRun&)> act;
  int exitStatus;  // as the shell sees it
  const char* shownAfter = "";  // on the shell's screen once the reader ended
};

class TerminalRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const std::string make = std::string("'") + DEMO_POINT_SCRIPT + "' point '" + QUORVEX_PROGRAM + "' >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    reader::ReaderConfig config = reader::defaultReaderConfig();
    config.initialArea = 1;
    config.screenLength = config.screenWidth = 0;  // the screen follows the terminal's size
    config.viewerCommand.assign("./child.sh");
    config.editorCommand[reader::kMessageEditorSlot].assign("./child.sh");
    const reader::ReaderConfigBytes bytes = reader::encodeReaderConfig(config);
    writeHostFile("point/Vellumor.Cfg", std::string(bytes.begin(), bytes.end()));
    writeHostFile("point/child.sh", kUnrulyChild);
    std::filesystem::permissions("point/child.sh", std::filesystem::perms::owner_all);
    writeHostFile("run.sh", driverScript());
  }
  ScratchDir dir;
};

TEST_F(TerminalRestore, EveryWayOutGivesTheTerminalBackAsItWas) {
  const auto killedBy = [](int number) { return [number](const ReaderRun& run) { signal(run, number); }; };
  const auto killedChild = [](const char* key, bool failureShown) {
    return [key, failureShown](const ReaderRun& run) { childKilled(run, key, failureShown); };
  };
  const Case cases[] = {
      {"SIGINT", killedBy(SIGINT), 128 + SIGINT},
      {"SIGTERM", killedBy(SIGTERM), 128 + SIGTERM},
      {"SIGHUP", killedBy(SIGHUP), 128 + SIGHUP},
      {"SIGQUIT", killedBy(SIGQUIT), 128 + SIGQUIT},
      {"SIGTSTP then SIGCONT, then quit", stopThenContinue, 0},
      {"SIGSEGV", killedBy(SIGSEGV), 128 + SIGSEGV},
      {"SIGABRT", killedBy(SIGABRT), 128 + SIGABRT},
      {"a resize storm, then quit", resizeStorm, 0},
      {"a fatal error: the base went away", baseGoesAway, 1, "Quorvex corrupted!"},
      {"the external viewer killed, then quit", killedChild("v", true), 0},
      {"the DOS shell killed, then quit", killedChild("j", false), 0},
      {"the outside editor of a reply killed, then quit", killedChild("r", true), 0},
  };
  const std::string templateDir = std::filesystem::current_path().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir caseDir;
    std::filesystem::copy(templateDir, ".", std::filesystem::copy_options::recursive);
    {
      TmuxSession session("COMSPEC=./child.sh bash run.sh");
      const int reader = pidIn("point/reader.pid");
      ASSERT_GT(reader, 1);
      ASSERT_SHOWN(session, kViewerShown);
      ASSERT_TRUE(session.waitForPane("#{mouse_any_flag}", "1"));
      c.act(ReaderRun{session, reader});
      ASSERT_SHOWN(session, "FINISHED");
      EXPECT_EQ(std::atoi(readHostFile("exit.txt").c_str()), c.exitStatus) << session.screen();
      const std::string before = readHostFile("before.txt");
      EXPECT_FALSE(before.empty());
      EXPECT_EQ(readHostFile("after.txt"), before) << "stty -g before and after the reader";
      EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1") << "the cursor is hidden";
      EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
      EXPECT_EQ(session.paneFormat("#{mouse_any_flag}"), "0");
      EXPECT_NE(session.screen().find(c.shownAfter), std::string::npos) << session.screen();
    }
  }
}

}  // namespace
}  // namespace vellumor_tests
