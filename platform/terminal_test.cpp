// The terminal backend on a pseudo-terminal under several terminal types: the
// bytes it sends for each cursor shape.
#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace platform {
namespace {

// A pseudo-terminal of 80 x 25; the test reads what the backend sends to it.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, name_, nullptr, &size) != 0) master_ = slave_ = -1;
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return master_ >= 0; }
  const char* device() const { return name_; }

  // What reached the terminal since the last call: everything before a
  // marker written behind it.
  std::string sent() {
    static constexpr std::string_view kMarker = "<end-of-step>";
    (void)!::write(slave_, kMarker.data(), kMarker.size());
    std::string bytes;
    while (bytes.find(kMarker) == std::string::npos) {
      struct pollfd ready = {master_, POLLIN, 0};
      if (::poll(&ready, 1, 5000) <= 0) break;
      char buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    size_t end = bytes.find(kMarker);
    EXPECT_NE(end, std::string::npos) << "the marker never came back";
    return bytes.substr(0, end);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  char name_[256] = {};
};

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
