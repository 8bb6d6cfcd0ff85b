// The terminal backend on a pseudo-terminal under several terminal types: the
// bytes it sends for each cursor shape.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/testing/pseudo_terminal.h"

namespace platform {
namespace {

using testing::PseudoTerminal;

// A capability of the terminal type as the terminfo database has it.
std::string capability(const std::string& type, const char* name) {
  std::string command = "tput -T '" + type + "' " + name + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string value;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) value.append(buffer, n);
  return ::pclose(pipe) == 0 ? value : std::string();
}

// True when the last show-or-hide sequence (DECTCEM, which all these types use)
// in `bytes`, everything sent so far, shows the cursor.
bool leavesCursorShown(const std::string& bytes) {
  size_t shown = bytes.rfind("\x1b[?25h");
  size_t hidden = bytes.rfind("\x1b[?25l");
  return shown != std::string::npos && (hidden == std::string::npos || hidden < shown);
}

class TerminalCursor : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalCursor, EveryVisibleShapeIsSelectedFromTheNormalCursor) {
  const std::string type = GetParam();
  const std::string normal = capability(type, "cnorm");
  const std::string veryVisible = capability(type, "cvvis");
  const std::string invisible = capability(type, "civis");
  if (normal.empty() || invisible.empty()) GTEST_SKIP() << "no terminfo description of " << type;
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());

  TerminalOptions options;
  options.device = pty.device();
  options.type = type;
  options.keepOutput = false;
  options.handleSignals = false;
  TerminalBackend terminal(options);
  Console console(terminal);
  console.write("READY");
  console.flush();
  std::string everything = pty.sent();

  struct Step {
    CursorShape shape;
    const char* name;
  };
  // Each shape from hidden, and block after normal, as the input lines and
  // the screens around them change it.
  const Step steps[] = {
      {CursorShape::hidden, "hidden"}, {CursorShape::block, "block"},   {CursorShape::hidden, "hidden"},
      {CursorShape::normal, "normal"}, {CursorShape::block, "block"},   {CursorShape::normal, "normal"},
  };
  CursorShape previous = CursorShape::normal;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    console.setCursorShape(step.shape);
    console.flush();
    const std::string bytes = pty.sent();
    everything += bytes;
    const bool fromHidden = previous == CursorShape::hidden;
    previous = step.shape;
    if (step.shape == CursorShape::hidden) {
      EXPECT_NE(bytes.find(invisible), std::string::npos);
      EXPECT_FALSE(leavesCursorShown(everything));
      continue;
    }
    EXPECT_TRUE(leavesCursorShown(everything)) << ::testing::PrintToString(bytes);
    const size_t normalAt = bytes.find(normal);
    if (fromHidden) {
      EXPECT_NE(normalAt, std::string::npos) << ::testing::PrintToString(bytes);
    }
    if (step.shape == CursorShape::block && !veryVisible.empty()) {
      const size_t veryVisibleAt = bytes.rfind(veryVisible);
      EXPECT_NE(veryVisibleAt, std::string::npos) << ::testing::PrintToString(bytes);
      if (normalAt != std::string::npos) {
        EXPECT_LT(normalAt, veryVisibleAt);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalCursor,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color", "linux"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace platform
