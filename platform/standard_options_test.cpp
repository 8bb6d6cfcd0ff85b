/*
 * Checks which words are taken out of a command line, where the point's directory comes from, and
 * what entering it does. The environment variable and the current directory belong to the whole
 * process, so the tests set or clear the variable themselves and step back out of a directory they
 * entered.
 */
#include "platform/standard_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

// The variable is cleared first, or its value would fill pointDirectory in the rows that expect it
// empty.
TEST(StandardOptions, AreTakenOutOfTheArguments) {
  ::unsetenv(kPointEnvironmentVariable);
  struct Case {
    std::vector<std::string> arguments;
    bool leadingOnly;
    StandardRequest request;
    std::string point;
    std::vector<std::string> kept;
    bool error;
  } cases[] = {
      {{}, false, StandardRequest::run, "", {}, false},
      {{"--help"}, false, StandardRequest::help, "", {}, false},
      {{"-h"}, true, StandardRequest::help, "", {}, false},
      {{"--version", "--help"}, false, StandardRequest::version, "", {}, false},
      // The reader's DOS switches stay, wherever the standard ones stand.
      {{"/M=3", "--point", "/p", "-C"}, false, StandardRequest::run, "/p", {"/M=3", "-C"}, false},
      {{"--point=/p", "12"}, false, StandardRequest::run, "/p", {"12"}, false},
      // After a command word everything is the command's data.
      {{"--point", "/p", "post", "--help", "--point", "x"}, true, StandardRequest::run, "/p",
       {"post", "--help", "--point", "x"}, false},
      {{"--point"}, false, StandardRequest::run, "", {}, true},
      {{"--point", ""}, false, StandardRequest::run, "", {}, true},
      {{"--helpme", "-hx", "--pointless"}, false, StandardRequest::run, "", {"--helpme", "-hx", "--pointless"}, false},
  };
  for (Case& c : cases) {
    // The call rewrites its argument list, so it gets a copy and the row stays whole for the
    // failure message.
    std::vector<std::string> arguments = c.arguments;
    const StandardOptions options = takeStandardOptions(arguments, c.leadingOnly);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(options.request, c.request) << shown;
    EXPECT_EQ(options.pointDirectory, c.point) << shown;
    EXPECT_EQ(arguments, c.kept) << shown;
    // Only the presence of a complaint is compared, not its wording.
    EXPECT_EQ(!options.error.empty(), c.error) << shown;
  }
}

TEST(StandardOptions, ThePointDirectoryComesFromTheOptionThenTheEnvironment) {
  testing::ScratchDir dir;
  ::setenv(kPointEnvironmentVariable, "from-environment", 1);
  std::vector<std::string> none;
  EXPECT_EQ(takeStandardOptions(none, false).pointDirectory, "from-environment");
  // The variable is still set here, so this shows that the option wins over it.
  std::vector<std::string> named{"--point", "named"};
  EXPECT_EQ(takeStandardOptions(named, false).pointDirectory, "named");
  ::unsetenv(kPointEnvironmentVariable);

  // Entering it changes the directory every later name is resolved in; a
  // directory that is not there ends the program with its reason.
  testing::makeHostDir("home");
  testing::writeHostFile("home/NodeInfo.Cfg", "x");
  StandardOptions options;
  options.pointDirectory = "home";
  enterPointDirectory(options, "prog");
  // The name is relative, so it is found only if the current directory has really changed.
  EXPECT_EQ(::access("NodeInfo.Cfg", F_OK), 0);
  // Back to the parent, so that "missing" is looked up there and not inside home.
  ASSERT_EQ(::chdir(".."), 0);
  options.pointDirectory = "missing";
  try {
    enterPointDirectory(options, "prog");
    // Reached only if nothing was thrown; without it the test would pass when no error is raised.
    FAIL() << "entered a missing directory";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode(), 2);
    // The reason after the last colon is the system's text for ENOENT, as strerror() gives it.
    EXPECT_EQ(exit.errorText(), "prog: cannot use the point directory missing: No such file or directory\n");
  }
}

}  // namespace
}  // namespace platform
