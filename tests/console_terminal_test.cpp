// The console on a real terminal: glyphs, keys, a click, and the terminal
// given back after a normal end, a fatal error, the terminating signals and
// a crash.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/scratch_dir.h"
#include "tmux_session.h"

namespace vellumor_tests {
namespace {

using platform::testing::ScratchDir;
using platform::testing::readHostFile;

// The demo, then what the terminal looks like after it.
std::string demoThenCheck(const std::string& arguments) {
  // The exit status is echoed first because stty would overwrite `$?`. FINISHED comes after
  // stty.txt is written, so a test that has seen it can read the file. The sleep keeps the pane
  // open for the queries that follow.
  return std::string("'") + CONSOLE_DEMO + "' " + arguments +
         "; echo EXIT=$?; stty -a > stty.txt; echo FINISHED; sleep 60";
}

// The modes that `stty -a` wrote to `file` are the normal ones: the flags
// that raw mode turns off are on.
void expectNormalModes(const std::string& file) {
  std::string stty = readHostFile(file);
  std::istringstream words(stty);
  std::string word;
  std::set<std::string> flags;
  while (words >> word) flags.insert(word);
  // stty writes a mode that is off with a leading minus, so "-echo" is a different word and the
  // exact lookup of "echo" fails.
  for (const char* flag : {"echo", "icanon", "isig", "icrnl", "opost"}) {
    EXPECT_TRUE(flags.count(flag)) << flag << " is off in " << file << ":\n" << stty;
  }
}

// The terminal is given back whole after the program.
void expectSaneTerminal(TmuxSession& session) {
  // Call this only after FINISHED has shown; until then stty.txt may be absent or half written.
  expectNormalModes("stty.txt");
  EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(session.paneFormat("#{mouse_any_flag}"), "0");
  EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
  std::string screen = session.screen();
  EXPECT_NE(screen.find("kept while the screen was up"), std::string::npos) << screen;
}

TEST(ConsoleTerminal, GlyphsLineEditingAndAClick) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  TmuxSession session(demoThenCheck(""));
  ASSERT_TRUE(session.waitFor("TYPE:")) << session.screen();
  // After the bar come the two cells put at columns 17 and 18: U+001B shows as the arrow, U+009B
  // as a question mark.
  EXPECT_NE(session.screen().find("GLYPHS:\u263A\u2190\u2591\u250C\u2500\u2510\u00EC\u2302|\u2190?"),
            std::string::npos)
      << session.screen();
  EXPECT_EQ(session.paneFormat("#{mouse_sgr_flag}"), "1");
  // PC colours 15 on 1 are bright white on blue, 7 on 0 light grey on black.
  std::string coloured = session.screen(true);
  // The PC and terminal palettes order colours differently: PC blue is 1 but terminal blue is 4,
  // hence 44.
  EXPECT_NE(coloured.find("\x1b[97m\x1b[44mGLYPHS:"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[37m\x1b[40mTYPE:"), std::string::npos) << coloured;

  session.sendText("abcdef");
  // "abcdef" loses its f, the cursor moves from 5 to 3, and DC removes the d there, leaving
  // "abce".
  session.sendKeys({"BSpace", "Left", "Left", "DC", "Enter"});
  ASSERT_TRUE(session.waitFor("LINE:[abce]")) << session.screen();

  ASSERT_TRUE(session.waitFor("CLICK?"));
  // A press (M) and its release (m): the demo takes the position from the press, then loops until
  // no button is down.
  session.sendBytes("\x1b[<0;10;5M\x1b[<0;10;5m");
  ASSERT_TRUE(session.waitFor("CLICK:10,5")) << session.screen();

  // CLICK:10,5 is printed after the loop that throws typed keys away, so this q cannot be lost
  // there.
  session.sendText("q");
  ASSERT_TRUE(session.waitFor("FINISHED")) << session.screen();
  EXPECT_NE(session.screen().find("EXIT=0"), std::string::npos) << session.screen();
  expectSaneTerminal(session);
}

TEST(ConsoleTerminal, ASmallTerminalGetsANoticeUntilItGrows) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  TmuxSession session(demoThenCheck("--stay"));
  ASSERT_TRUE(session.waitFor("STAYING")) << session.screen();
  session.resize(40, 20);
  ASSERT_TRUE(session.waitFor("smaller than the screen")) << session.screen();
  session.resize(90, 30);
  ASSERT_TRUE(session.waitFor("STAYING")) << session.screen();
  EXPECT_NE(session.screen().find("GLYPHS:"), std::string::npos) << session.screen();

  // A burst of sizes, small ones among them: the last gets the whole screen
  // and nothing of the notice.
  for (auto [width, height] : {std::pair{40, 20}, {100, 40}, {30, 10}, {85, 27}, {50, 12}, {95, 33}})
    session.resize(width, height);
  ASSERT_TRUE(session.waitFor("STAYING")) << session.screen();
  ASSERT_TRUE(session.waitForGone("smaller than the screen")) << session.screen();
  EXPECT_NE(session.screen().find("GLYPHS:"), std::string::npos) << session.screen();
}

TEST(ConsoleTerminal, AChildProgramGetsTheTerminalInNormalModes) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  TmuxSession session(demoThenCheck("--stay"));
  ASSERT_TRUE(session.waitFor("STAYING")) << session.screen();
  session.sendText("c");
  ASSERT_TRUE(session.waitFor("CHILDREN:1")) << session.screen();
  // CHILDREN:1 is printed once the child has ended, so its file is complete.
  expectNormalModes("child_stty.txt");
  EXPECT_EQ(session.paneFormat("#{alternate_on}"), "1");
  EXPECT_EQ(session.paneFormat("#{mouse_sgr_flag}"), "1");
  EXPECT_NE(session.screen().find("GLYPHS:"), std::string::npos) << session.screen();
}

TEST(ConsoleTerminal, TheTerminalComesBackOnEveryWayOut) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    int signal;  // 0: the key instead
    const char* key;
    const char* shown;
  };
  // The shell reports death by a signal as 128 plus its number: SIGTERM is 15, giving 143. The
  // fatal error is known by its text, which must be readable after the screen is left.
  const Case cases[] = {
      {"SIGTERM", SIGTERM, "", "EXIT=143"},
      {"SIGINT", SIGINT, "", "EXIT=130"},
      {"SIGHUP", SIGHUP, "", "EXIT=129"},
      {"SIGQUIT", SIGQUIT, "", "EXIT=131"},
      {"SIGSEGV", SIGSEGV, "", "EXIT=139"},
      {"SIGABRT", SIGABRT, "", "EXIT=134"},
      {"fatal error", 0, "f", "Fatal error: demo stopped"},
      {"memory fault", 0, "k", "EXIT=139"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so a pid or stty file of the previous one cannot be mistaken
    // for this one's.
    ScratchDir dir;
    TmuxSession session(kCrashPlainly + demoThenCheck("--stay --pid=demo.pid"));
    ASSERT_TRUE(session.waitFor("STAYING")) << session.screen();
    if (c.signal != 0) {
      // The demo writes its pid before it draws, so the file is there once STAYING shows. The
      // signal goes to the demo alone, and the shell lives on to report.
      int pid = std::stoi(readHostFile("demo.pid"));
      // kill() takes 0 and negative numbers as groups of processes, and 1 is the init process.
      ASSERT_GT(pid, 1);
      ASSERT_EQ(kill(pid, c.signal), 0);
    } else {
      session.sendText(c.key);
    }
    ASSERT_TRUE(session.waitFor("FINISHED")) << session.screen();
    EXPECT_NE(session.screen().find(c.shown), std::string::npos) << session.screen();
    expectSaneTerminal(session);
  }
}

}  // namespace
}  // namespace vellumor_tests

namespace vellumor_tests {
namespace {

// Every signal whose default action ends the process or stops it, sent to the
// demo while its screen is up: the terminal is given back as it was, and then
// the signal acts as it would have. An ending signal ends the demo (the shell
// sees 128 + the signal); a stop hands the terminal to the shell until the
// demo is continued, when it takes the screen again.
std::vector<int> endingOrStoppingSignals() {
  std::vector<int> all = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP,   SIGABRT, SIGBUS, SIGFPE,
                          SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM,   SIGTERM, SIGSTKFLT,
                          SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,     SIGPWR,  SIGSYS,
                          SIGTSTP, SIGTTIN, SIGTTOU};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) all.push_back(signal);
  return all;
}

bool stops(int signal) { return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU; }

class EverySignal : public ::testing::TestWithParam<int> {};

TEST_P(EverySignal, GivesTheTerminalBackThenActs) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const int number = GetParam();
  ScratchDir dir;
  // With job control, as in a user's shell: a stop is a real stop, and the
  // shell continues the demo with `fg` once the test says so.
  platform::testing::writeHostFile(
      "run.sh", std::string("set -m\ntrap : INT\n") + kCrashPlainly +
                    // The stops from the terminal may be ignored in the pane, and a
                    // program keeps what it was started with: the demo gets their default.
                    "\nenv --default-signal=TTIN,TTOU '" + CONSOLE_DEMO +
                    "' --stay --pid=demo.pid\n"
                    "code=$?\n"
                    "if [ $code = " + std::to_string(128 + number) + " ] && [ -n \"" +
                    (stops(number) ? "stop" : "") +
                    "\" ]; then\n"
                    "  stty -a > stopped.txt\n"
                    "  echo STOPPED\n"
                    "  while [ ! -e continue ]; do sleep 0.05; done\n"
                    "  fg >/dev/null\n"
                    "  code=$?\n"
                    "fi\n"
                    "echo EXIT=$code; stty -a > stty.txt; echo FINISHED; sleep 60\n");
  TmuxSession session("bash run.sh");
  ASSERT_TRUE(session.waitFor("STAYING")) << session.screen();
  const int pid = std::stoi(readHostFile("demo.pid"));
  ASSERT_GT(pid, 1);
  ASSERT_EQ(kill(pid, number), 0);
  if (stops(number)) {
    ASSERT_TRUE(session.waitFor("STOPPED")) << session.screen();
    expectNormalModes("stopped.txt");
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{mouse_any_flag}"), "0");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
    platform::testing::writeHostFile("continue", "");
    // Continued: the demo takes its screen again, and a SIGTERM then ends it.
    for (int tries = 0; tries < 400 && session.paneFormat("#{alternate_on}") != "1"; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(session.waitFor("STAYING")) << session.screen();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(session.waitFor("FINISHED")) << session.screen();
    EXPECT_NE(session.screen().find("EXIT=143"), std::string::npos) << session.screen();
    // The kept output was shown at the stop, so only the modes are judged here.
    expectNormalModes("stty.txt");
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{mouse_any_flag}"), "0");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
    return;
  }
  ASSERT_TRUE(session.waitFor("FINISHED")) << session.screen();
  EXPECT_NE(session.screen().find("EXIT=" + std::to_string(128 + number)), std::string::npos) << session.screen();
  expectSaneTerminal(session);
}

std::string signalName(const ::testing::TestParamInfo<int>& info) {
  if (const char* name = sigabbrev_np(info.param)) return name;
  return "RT" + std::to_string(info.param - SIGRTMIN);
}

INSTANTIATE_TEST_SUITE_P(Signals, EverySignal, ::testing::ValuesIn(endingOrStoppingSignals()), signalName);

}  // namespace
}  // namespace vellumor_tests
