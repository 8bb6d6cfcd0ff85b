// The terminal backend: shows the console on the user's terminal through
// ncursesw and reads keys and mouse reports from it.
//
// Terminal I/O goes through /dev/tty, so standard input and output stay free
// for redirection. While the screen is up the terminal is in raw mode without
// flow control or CR/LF translation (Ctrl-S, Ctrl-Q, Ctrl-Z, Ctrl-C and Ctrl-J
// reach the program as keys), the xterm mouse reports are on, and whatever the
// program writes to standard output or standard error (when they are the
// terminal) is kept and shown once the screen is left.
//
// The cells sit at the top left of the terminal; only cells that changed are
// sent, when the program looks for input. A terminal smaller than the screen
// gets a plain notice instead, and keys are dropped until it grows again or
// Ctrl-C, which the notice offers, ends the program (ProgramExit, code 1); a
// resize redraws what the program drew and is reported to the program as a
// resize event (also one that happened while the terminal was given back).
//
// The terminal is given back whole (modes, cursor, colours, mouse reports off,
// the kept output replayed) when the backend goes away, by the exit hooks of
// runProgram() on a fatal error, at exit(), on SIGINT, SIGTERM, SIGHUP and
// SIGQUIT (after which the signal ends the process as it would have), on a
// crash (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS, which then end the process
// with their core dump), and by
// suspend() around a child program. SIGTSTP stops the program with the
// terminal given back; SIGCONT takes it again. One terminal backend can be open
// at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/console_backend.h"

namespace platform {

struct TerminalOptions {
  // The terminal to use; empty for /dev/tty. Benchmarks and tests pass the
  // slave side of a pseudo-terminal here.
  std::string device;
  // The terminal type; empty for $TERM.
  std::string type;
  // Keep what goes to standard output and standard error while the screen is
  // up and show it after.
  bool keepOutput = true;
  // Catch the terminating and crash signals, SIGTSTP, SIGCONT and SIGWINCH.
  bool handleSignals = true;
};

class TerminalBackend : public ConsoleBackend {
 public:
  // Takes the terminal. Throws ProgramExit (exit code 1) with a plain message
  // when there is no usable terminal.
  explicit TerminalBackend(const TerminalOptions& options = {});
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Gives the terminal back, as before a child program runs; resume() takes it
  // again and redraws the screen. Both may be called more than once.
  void suspend() override;
  void resume() override;

  // ConsoleBackend
  void screenSizeChanged(int width, int rows) override;
  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  std::optional<InputEvent> poll(bool wait) override;
  void bell(int frequencyHz, int durationMs) override;
  TimeOfDay timeOfDay() override;
  bool hasPointer() const override;
  std::optional<TerminalSize> terminalSize() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
