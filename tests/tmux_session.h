// A program running in a real terminal: a tmux session of its own, on its own
// server socket, that a test types into and reads the screen of.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumor_tests {

// Shell words to put before a program that a test crashes: no core file, and
// no sanitizer's handler in front of the program's own, so that the crash
// ends it by the signal's default action in every build.
inline constexpr const char* kCrashPlainly =
    "ulimit -c 0; export ASAN_OPTIONS=\"$ASAN_OPTIONS:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
    "handle_sigill=0:handle_abort=0\"; ";

// How long a test waits for a screen, a file or a pane mode that a step needs
// before it gives up: generous, since the whole suite runs in parallel on a
// busy machine, and longer still in the sanitizer build, which runs the
// programs several times slower. A wait that succeeds ends at once; only a
// failing one costs the whole of it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kWaitMs = 90000;
#else
inline constexpr int kWaitMs = 30000;
#endif

// Polls `ready` until it holds (true) or `timeoutMs` has passed (false).
bool waitUntilTrue(const std::function<bool()>& ready, int timeoutMs = kWaitMs);

class TmuxSession {
 public:
  // True when tmux can be run here.
  static bool available();

  // Starts `shellCommand` (run by sh) in a detached `width` x `height` pane,
  // with TERM=tmux-256color and a UTF-8 locale. Files it makes land in the
  // current directory.
  TmuxSession(const std::string& shellCommand, int width = 80, int height = 25);
  ~TmuxSession();  // ends the server and everything in it
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names ("Enter", "BSpace", "Left", "DC", "C-c").
  void sendKeys(const std::vector<std::string>& keys);
  void sendText(std::string_view text);
  // Bytes straight to the program's terminal, as a terminal would send them.
  void sendBytes(std::string_view bytes);

  // Changes the size of the terminal, as a user dragging its window would.
  void resize(int width, int height);

  // The visible screen, as UTF-8 text, one line per row; with `attributes`
  // the colours are in it as SGR sequences.
  std::string screen(bool attributes = false);
  // Waits until `text` shows on the screen; false after `timeoutMs`.
  bool waitFor(std::string_view text, int timeoutMs = kWaitMs);
  // Waits until `text` is no longer on the screen; false after `timeoutMs`.
  bool waitForGone(std::string_view text, int timeoutMs = kWaitMs);
  // A tmux format of the pane, such as "#{alternate_on}".
  std::string paneFormat(const std::string& format);
  // Waits until the pane's `format` reads `value`; false after `timeoutMs`.
  bool waitForPane(const std::string& format, const std::string& value, int timeoutMs = kWaitMs);

 private:
  std::string run(std::vector<std::string> args);
  std::string socket_;
};

}  // namespace vellumor_tests
