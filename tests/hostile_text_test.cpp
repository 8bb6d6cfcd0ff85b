// Hostile texts in the base (terminal title, clipboard and hyperlink
// sequences, a cursor-report request, a device control string, C1 controls,
// bells, an escape split across two header fields, over-long lines and header
// fields) shown by the reader on the real terminal backend, on a
// pseudo-terminal: in the viewer, the message list and the area list. The
// bytes that reach the terminal must hold none of them as a control, only
// their glyphs.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/testing/pseudo_terminal.h"
#include "reader/config/reader_config.h"
#include "reader/session/screens.h"
#include "reader/spine/main_loop.h"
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
    ASSERT_EQ(run({"setdesc", "2", "Linux \x1b]0;owned\x07\x9b" "6n"}).code, 0);
    ASSERT_EQ(run({"setorigin", "0", "Origin \x1b]52;c;b3duZWQ=\x07"}).code, 0);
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

TEST_F(HostileTextTest, NoStoredControlReachesTheTerminal) {
  platform::testing::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  std::string stream;
  std::atomic<bool> done = false;
  std::thread drain([&] {
    char buffer[4096];
    while (!done) {
      struct pollfd ready = {pty.master(), POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
      if (n > 0) stream.append(buffer, size_t(n));
    }
  });
  // The last messages (the hostile ones), back, the message list, the area
  // list with its descriptions, and the stop key.
  pty.type(">P>T\rA\r>S");
  int code = -1;
  {
    msgbase::Base base;
    base.out = base.err = devNull_.stream();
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
    code = reader::runReader(session, reader::readerScreens(), arguments, true);
  }
  usleep(100 * 1000);
  done = true;
  drain.join();
  EXPECT_EQ(code, 0);
  EXPECT_NE(stream.find("owned"), std::string::npos) << "the hostile texts were never shown";
  for (const char* forbidden : kForbidden)
    EXPECT_EQ(stream.find(forbidden), std::string::npos)
        << "sent to the terminal: " << testing::PrintToString(forbidden) << " in "
        << testing::PrintToString(stream.substr(stream.find(forbidden) - std::min<size_t>(stream.find(forbidden), 200), 260));
  EXPECT_FALSE(holdsC1(stream));
}

}  // namespace
