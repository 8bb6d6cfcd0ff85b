// A program running in a real terminal: a tmux session of its own, on its own
// server socket, that a test types into and reads the screen of.
#pragma once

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
  bool waitFor(std::string_view text, int timeoutMs = 10000);
  // Waits until `text` is no longer on the screen; false after `timeoutMs`.
  bool waitForGone(std::string_view text, int timeoutMs = 10000);
  // A tmux format of the pane, such as "#{alternate_on}".
  std::string paneFormat(const std::string& format);

 private:
  std::string run(std::vector<std::string> args);
  bool waitUntil(std::string_view text, bool shown, int timeoutMs);
  std::string socket_;
};

}  // namespace vellumor_tests
