// The programs as a user gets them: installed into a prefix by cmake --install,
// with their manual pages, answering --help and --version, and working on a
// point named from anywhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing/scratch_dir.h"
#include "tmux_session.h"

namespace vellumor_tests {
namespace {

using platform::testing::ScratchDir;

struct CommandRun {
  int exitCode;
  std::string out;
};

// Runs a shell command line; its standard output and exit code.
CommandRun run(const std::string& command) {
  CommandRun result{-1, ""};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) result.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class InstalledPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = dir.path() + "/prefix";
    ASSERT_EQ(run(std::string("'") + CMAKE_COMMAND + "' --install '" + BUILD_DIR + "' --prefix '" + prefix +
                  "' >/dev/null")
                  .exitCode,
              0);
  }
  std::string program(const std::string& name) { return "'" + prefix + "/bin/" + name + "'"; }

  ScratchDir dir;
  std::string prefix;
};

TEST_F(InstalledPrograms, AnswerHelpAndVersionWithoutAPoint) {
  struct Case {
    const char* name;
    const char* version;
  } programs[] = {
      {"vellumor", "vellumor 1.05\n"}, {"quorvex", "quorvex 1.03\n"}, {"vellumor-install", "vellumor-install 1.05\n"}};
  for (const Case& c : programs) {
    // CommandRun where there is no point at all: nothing is opened before the answer.
    for (const char* option : {"--help", "-h"}) {
      const CommandRun help = run("cd / && " + program(c.name) + " " + option);
      EXPECT_EQ(help.exitCode, 0) << c.name << option;
      EXPECT_EQ(help.out.rfind(std::string("usage: ") + c.name + " [--point DIR]", 0), 0u) << help.out;
    }
    const CommandRun version = run("cd / && " + program(c.name) + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, c.version);
  }
}

TEST_F(InstalledPrograms, ManualPagesShowCleanly) {
  for (const char* name : {"vellumor", "quorvex", "vellumor-install"}) {
    const std::string page = prefix + "/share/man/man1/" + name + ".1";
    // man's warnings go to the error output, which the check takes in place of the page.
    const CommandRun warnings = run("MANWIDTH=80 man --warnings -E UTF-8 -l '" + page + "' 2>&1 >/dev/null");
    EXPECT_EQ(warnings.exitCode, 0) << name;
    EXPECT_EQ(warnings.out, "") << name;
    const CommandRun shown = run("MANWIDTH=80 MAN_KEEP_FORMATTING= man -E UTF-8 -l '" + page + "' 2>/dev/null | sed 's/.\x08//g'");
    EXPECT_NE(shown.out.find("SYNOPSIS"), std::string::npos) << name;
    EXPECT_NE(shown.out.find("--point DIR"), std::string::npos) << name;
    EXPECT_NE(shown.out.find("EXIT STATUS"), std::string::npos) << name;
  }
  // The commands of quorvex's page are those of its manual command.
  const CommandRun page = run("MANWIDTH=200 man -E UTF-8 -l '" + prefix + "/share/man/man1/quorvex.1' 2>/dev/null | sed 's/.\x08//g'");
  const CommandRun manual = run("cd / && " + program("quorvex") + " manual");
  for (const char* word : {"setorigin", "setfriend", "post", "listareas", "manual"}) {
    EXPECT_NE(page.out.find(std::string(word) + " "), std::string::npos) << word;
    EXPECT_NE(manual.out.find(std::string("  ") + word + " "), std::string::npos) << word;
  }
}

TEST_F(InstalledPrograms, FindThePointFromAnywhere) {
  ASSERT_EQ(run(std::string("'") + DEMO_POINT_SCRIPT + "' point " + program("quorvex") + " >/dev/null").exitCode, 0);
  const std::string point = dir.path() + "/point";
  const CommandRun inside = run("cd '" + point + "' && " + program("quorvex") + " listareas");
  ASSERT_EQ(inside.exitCode, 0);
  ASSERT_NE(inside.out, "");
  EXPECT_EQ(run("cd / && " + program("quorvex") + " --point '" + point + "' listareas").out, inside.out);
  EXPECT_EQ(run("cd / && VELLUMOR_POINT='" + point + "' " + program("quorvex") + " listareas").out, inside.out);
  EXPECT_EQ(run("cd / && " + program("quorvex") + " --point /nonexistent listareas 2>&1").exitCode, 2);

  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession reader("cd / && VELLUMOR_POINT='" + point + "' " + program("vellumor") + "; sleep 60");
  EXPECT_TRUE(reader.waitFor("Are you Italian")) << reader.screen();
}

}  // namespace
}  // namespace vellumor_tests
