/*
 * Runs real programs, mostly through /bin/sh, and checks what the callers get back: exit codes,
 * signals, kept output and reasons for a failed start. Nearly all the cases that use the
 * interpreter set COMSPEC or SHELL first, so the user's own shell does not decide the outcome. The
 * last cases cover the quoting of words and the runs without an interpreter.
 */
#include "platform/child_program.h"

#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/testing/environment_variable.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

using testing::EnvironmentVariable;

TEST(ChildProgramTest, InterpreterComesFromComspecThenShellThenBinSh) {
  struct Case {
    std::optional<std::string> comspec, shell;
    std::string expected;
  } cases[] = {
      {"/bin/dash", "/bin/bash", "/bin/dash"},
      {"", "/bin/bash", "/bin/bash"},
      {std::nullopt, "/bin/bash", "/bin/bash"},
      {std::nullopt, "", "/bin/sh"},
      {std::nullopt, std::nullopt, "/bin/sh"},
  };
  for (const Case& c : cases) {
    // Both variables are set anew for each row and last only for that turn of the loop.
    EnvironmentVariable comspec("COMSPEC", c.comspec);
    EnvironmentVariable shell("SHELL", c.shell);
    EXPECT_EQ(commandInterpreter(), c.expected);
  }
}

TEST(ChildProgramTest, CommandLinesReportHowTheyEnded) {
  // With COMSPEC out of the way the choice falls to SHELL, so the lines run under /bin/sh.
  EnvironmentVariable comspec("COMSPEC", std::nullopt);
  EnvironmentVariable shell("SHELL", "/bin/sh");
  struct Case {
    const char* line;
    bool succeeded;
    int exitCode;
    int signal;
    std::string errorOutput;
  } cases[] = {
      {"true", true, 0, 0, ""},
      {"exit 3", false, 3, 0, ""},
      {"echo why >&2; exit 1", false, 1, 0, "why\n"},
      {"no_such_program_here_at_all 2>/dev/null", false, 127, 0, ""},
      {"kill -TERM $$", false, -1, SIGTERM, ""},
  };
  // The row that kills its own shell expects exit code -1, the default left in place when a signal
  // ended the child. Exit code 127 comes from the shell itself, so that run still counts as
  // started.
  for (const Case& c : cases) {
    ChildResult result = runCommandLine(c.line);
    EXPECT_TRUE(result.started) << c.line;
    EXPECT_EQ(result.succeeded(), c.succeeded) << c.line;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.line;
    EXPECT_EQ(result.signal, c.signal) << c.line;
    EXPECT_EQ(result.errorOutput, c.errorOutput) << c.line;
  }
}

TEST(ChildProgramTest, OnlyTheTailOfALongErrorOutputIsKept) {
  EnvironmentVariable comspec("COMSPEC", "/bin/sh");
  // The loop writes 10 lines of 6 bytes, 90 of 7 and 600 of 8, in all 5490 bytes, so the first
  // 1394 have to be dropped.
  ChildResult result = runCommandLine("i=0; while [ $i -lt 700 ]; do echo line$i >&2; i=$((i+1)); done");
  ASSERT_EQ(result.errorOutput.size(), kKeptErrorOutput);
  EXPECT_EQ(result.errorOutput.substr(result.errorOutput.size() - 8), "line699\n");
}

TEST(ChildProgramTest, ABackgroundProgramHoldingTheErrorPipeDoesNotHoldTheCaller) {
  EnvironmentVariable comspec("COMSPEC", "/bin/sh");
  // The sleep gives up standard output but inherits the error pipe, which therefore stays open
  // after the shell has exited. The wait has to finish on the shell's exit and still pick up its
  // last line.
  ChildResult result = runCommandLine("(sleep 2 >/dev/null &) ; echo gone >&2");
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.errorOutput, "gone\n");
}

TEST(ChildProgramTest, AnInterpreterThatCannotStartIsReported) {
  // The name has no slash, so it is looked up on PATH, where no such program is expected.
  EnvironmentVariable comspec("COMSPEC", "C:\\COMMAND.COM");
  EXPECT_FALSE(runCommandLine("true").started);
  EXPECT_FALSE(runInteractiveShell().started);
}

TEST(ChildProgramTest, TheChildRunsInTheCurrentDirectoryAndInterruptsComeBackAfter) {
  testing::ScratchDir scratch;
  EnvironmentVariable comspec("COMSPEC", "/bin/sh");
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  // The child gets SIGINT with its default action although the caller ignores
  // it meanwhile.
  ChildResult result = runCommandLine("echo here > made.txt; kill -INT $$");
  // A child that had inherited the ignored SIGINT would survive its own kill and exit normally,
  // with signal 0.
  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_EQ(testing::readHostFile("made.txt"), "here\n");
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  // The action in force before the run must be back, whatever it was.
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(ChildProgramTest, WordsAreQuotedOnlyWhenTheyNeedIt) {
  struct Case {
    const char* word;
    const char* expected;
  } cases[] = {
      {"msgtmp", "msgtmp"},
      {"MsgTmp", "MsgTmp"},
      {"/home/point/msg-1.txt", "/home/point/msg-1.txt"},
      {"", "''"},
      {"a b", "'a b'"},
      {"x;rm -rf ~", "'x;rm -rf ~'"},
      {"$(id)", "'$(id)'"},
      {"it's", "'it'\\''s'"},
  };
  // The words holding shell syntax must come out as plain text inside quotes, so that the
  // interpreter neither splits nor runs them.
  for (const Case& c : cases) EXPECT_EQ(shellWord(c.word), c.expected) << c.word;
}

TEST(ChildProgramTest, ProgramsGetTheirWordsWholeAndTheirOutputGoesWhereAsked) {
  testing::ScratchDir scratch;
  // The word after the script becomes $0, so "$@" holds the last three. Each is printed with a bar
  // behind it, and the empty one shows as a bar on its own.
  const std::vector<std::string> argv = {"sh", "-c", "printf '%s|' \"$@\"; echo \"$LC_ALL\" >&2; exit 3", "sh",
                                         "a b", "$(id); x", ""};
  ProgramRun run = runProgram("/bin/sh", argv, ChildOutput::captured, "", {"LC_ALL=C"});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, "a b|$(id); x||");
  EXPECT_EQ(run.errors, "C\n");

  ASSERT_EQ(runProgram("/bin/echo", {"echo", "one"}, ChildOutput::replace, "OUT.TXT").exitCode, 0);
  // The other spelling of the name must reach the same file, as DOS names ignore case; otherwise
  // OUT.TXT would hold only the first line.
  ASSERT_EQ(runProgram("/bin/echo", {"echo", "two"}, ChildOutput::append, "out.txt").exitCode, 0);
  EXPECT_EQ(testing::readHostFile("OUT.TXT"), "one\ntwo\n");

  ProgramRun missing = runProgram(scratch.path() + "/nowhere", {"nowhere"}, ChildOutput::captured);
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.startError.find("nowhere"), std::string::npos);
  // The empty entry between the colons means the current directory, which is tried before /bin and
  // must not hold an executable sh.
  EXPECT_EQ(findOnPath("sh", "/nonexistent::/bin"), "/bin/sh");
  EXPECT_EQ(findOnPath("no-such-program", "/bin"), std::nullopt);
}

}  // namespace
}  // namespace platform
