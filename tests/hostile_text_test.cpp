// Hostile texts in the base (terminal title, clipboard and hyperlink
// sequences, a cursor-report request, a device control string, C1 controls,
// bells, an escape split across two header fields, over-long lines and header
// fields) shown by the reader on the real terminal backend, on a
// pseudo-terminal, along every path that shows base text: the viewer and its
// status line, the message list and the thread view, the area and origin
// lists, the export, the header form of a reply, a forward and a change, the
// internal editor with a quote, the search results. The bytes that reach the
// terminal must hold none of them as a control, only their glyphs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>


#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/testing/pseudo_terminal.h"
#include "reader/config/reader_config.h"
#include "reader/spine/main_loop.h"
#include "reader/spine/screens.h"
#include "tests/sample_point.h"

namespace {

const std::string kHostile =
    "title \x1b]0;owned\x07 and \x1b]2;owned\x1b\\ "
    "link \x1b]8;;http://owned.example/\x1b\\here\x1b]8;;\x1b\\ "
    "clipboard \x1b]52;c;b3duZWQ=\x07 "
    "report \x1b[6n dcs \x1bP1$r\x1b\\ "
    "c1 \x9b" "6n \x9d" "0;owned\x9c \x90q\x9c "
    "bells \x07\x07\x07\r" +
    std::string(400, 'x') + "\x1b]0;owned\x07\r";

// The sequences and bytes that must never reach the terminal.
const char* const kForbidden[] = {"\x1b]", "\x1bP", "\x1b[6n", "\x1b_", "\x1b^", "\x07"};

// True when the UTF-8 stream holds a C1 control (U+0080 to U+009F) or a raw
// byte that is no UTF-8.
bool holdsC1(std::string_view bytes) {
  while (!bytes.empty()) {
    platform::Utf8Step step = platform::decodeUtf8Step(bytes);
    if (step.status != platform::Utf8Step::Status::ok) {
      if (uint8_t(bytes.front()) >= 0x80) return true;
      bytes.remove_prefix(1);
      continue;
    }
    if (step.codePoint >= 0x80 && step.codePoint < 0xA0) return true;
    bytes.remove_prefix(step.length);
  }
  return false;
}

class HostileTextTest : public reliability::SamplePointTest {
 protected:
  void SetUp() override {
    SamplePointTest::SetUp();
    platform::testing::writeHostFile("msgtmp", kHostile);
    // The sender ends in an escape that the subject completes.
    ASSERT_EQ(run({"post", "1", "msgtmp", "Luca \x1b", "Mario Rossi", "[6n\x1b]0;owned\x07", "0", "0", "0", "0"}).code, 0);
    // The area's description is on the viewer's status line.
    ASSERT_EQ(run({"setdesc", "1", "Chat \x1b]0;owned\x07\x9b" "6n"}).code, 0);
    ASSERT_EQ(run({"setdesc", "2", "Linux \x1b]0;owned\x07\x9b" "6n"}).code, 0);
    ASSERT_EQ(run({"setorigin", "0", "Origin \x1b]52;c;T1JJR0lO\x07"}).code, 0);
    msgbase::Base base;
    base.out = base.err = devNull_.stream();
    msgbase::openBase(base, msgbase::kWholeBase);
    msgbase::testing::TestMessage unterminated;
    unterminated.date = std::string(30, '\x1b') + "]0;owned";  // longer than a date field holds
    unterminated.to = "Mario Rossi";
    unterminated.from = std::string(60, '\x9b');
    unterminated.subject = std::string(100, '\x07');
    unterminated.text = kHostile;
    msgbase::testing::appendTestMessage(base, 1, unterminated);
    // The reader's own beeps are bells too: off, so that any bell would be the base's.
    reader::ReaderConfig quiet = reader::defaultReaderConfig();
    quiet.beepMode = 0;
    ASSERT_TRUE(reader::saveReaderConfigFile(quiet, {}));
  }
};

// Keys typed at once, and a text the terminal is then sent before the next
// keys are typed (none: type on): a screen that takes the keys typed while it
// works, as the search does, gets the next ones only once it is done.
struct KeyStep {
  std::string keys;
  std::string waitFor;
};

// What reached the terminal while the reader, in a process of its own on the
// pseudo-terminal, took the keys of `steps`; its exit code in `code` (-1 when it
// had to be killed: it never came back to its stop key).
std::string shownOnTerminal(msgbase::testing::CapturedStream& devNull, const std::vector<KeyStep>& steps, int& code) {
  platform::testing::PseudoTerminal pty;
  EXPECT_TRUE(pty.ok());
  std::fflush(nullptr);
  const pid_t reader = fork();
  if (reader == 0) {
    int exitCode = 1;
    try {
      msgbase::Base base;
      base.out = base.err = devNull.stream();
      msgbase::openBase(base, msgbase::kWholeBase);
      platform::TerminalOptions options;
      options.device = pty.device();
      options.type = "xterm-256color";
      options.keepOutput = false;
      options.handleSignals = false;
      platform::TerminalBackend terminal(options);
      platform::Console console(terminal);
      reader::ReaderConfig config;
      reader::Session session(base, console, config);
      const std::vector<std::string> arguments = {"1", "/U=0"};
      exitCode = reader::runReader(session, reader::readerScreens(), arguments, true);
    } catch (...) {
    }
    _exit(exitCode);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string stream;
  const auto take = [&](int timeoutMs) {
    struct pollfd ready = {pty.master(), POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
    if (n > 0) stream.append(buffer, size_t(n));
    return n > 0;
  };
  // Keys typed before the reader takes the terminal would go through the
  // cooked line discipline (Enter turned into Ctrl-J, Ctrl-Z into a stop).
  for (struct termios modes {}; ::tcgetattr(pty.master(), &modes) == 0 && (modes.c_lflag & ICANON) &&
                                std::chrono::steady_clock::now() < deadline;)
    take(10);
  for (const KeyStep& step : steps) {
    const size_t from = stream.size();
    pty.type(step.keys);
    while (!step.waitFor.empty() && stream.find(step.waitFor, from) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      take(50);
  }
  code = -1;
  for (bool ended = false;;) {
    if (take(50)) continue;
    if (ended) break;  // one more pass after the end takes what was left
    int status = 0;
    if (::waitpid(reader, &status, WNOHANG) == reader) {
      ended = true;
      if (WIFEXITED(status)) code = WEXITSTATUS(status);
    } else if (std::chrono::steady_clock::now() > deadline) {
      ::kill(reader, SIGKILL);
      ::waitpid(reader, &status, 0);
      ended = true;
    }
  }
  return stream;
}

// The one check of the terminal byte stream: no sequence, bell or C1 control
// from the base, only the backend's own sequences and the texts' glyphs.
void expectOnlyGlyphs(const std::string& stream) {
  for (const char* forbidden : kForbidden) {
    const size_t at = stream.find(forbidden);
    EXPECT_EQ(at, std::string::npos) << "sent to the terminal: " << testing::PrintToString(forbidden) << " in "
                                     << testing::PrintToString(stream.substr(at - std::min<size_t>(at, 200), 260));
  }
  EXPECT_FALSE(holdsC1(stream));
}

TEST_F(HostileTextTest, NoStoredControlReachesTheTerminalOnAnyDisplayPath) {
  constexpr char kSave = 0x1A;  // Ctrl-Z: the internal editor keeps the text
  struct DisplayPath {
    const char* name;
    // From the first message of the area with the hostile ones, to the stop
    // key.
    std::vector<KeyStep> steps;
    // A text that only this path shows from the base (empty: "owned").
    std::string shown;
  } paths[] = {
      {"viewer and status line", {{">P>S", ""}}, "Chat "},
      {"message list", {{">T\rS", ""}}, ""},
      {"thread view", {{">TT\rS", ""}}, ""},
      {"area list", {{"A\r>S", ""}}, "Linux "},
      {"export", {{">Xhostile.txt\rS", ""}}, ""},
      {"reply: the internal editor with the quote, the header form", {{std::string(">R") + kSave + "XYS", ""}}, ""},
      {"reply: the origin list from the header form", {{std::string(">R") + kSave + "O\rXYS", ""}}, "T1JJR0lO"},
      {"forward: the header form", {{">F\rAnna\r2:332/1\rXYS", ""}}, ""},
      {"change: the header form", {{">MXYS", ""}}, ""},
      {"search: the progress and the results", {{">/owned\r\r", "Found:"}, {"\rS", ""}}, "Chat "},
  };
  for (const DisplayPath& path : paths) {
    SCOPED_TRACE(path.name);
    int code = -1;
    const std::string stream = shownOnTerminal(devNull_, path.steps, code);
    EXPECT_EQ(code, 0) << "the reader did not come back to its stop key; it showed "
                       << testing::PrintToString(stream.substr(stream.size() - std::min<size_t>(stream.size(), 100)));
    EXPECT_NE(stream.find("owned"), std::string::npos) << "the hostile texts were never shown";
    if (!path.shown.empty()) {
      EXPECT_NE(stream.find(path.shown), std::string::npos) << path.shown;
    }
    expectOnlyGlyphs(stream);
  }
}

}  // namespace
