// What gives the terminal back when the program cannot do it in order: the
// terminating signals, a crash, a stop from the job control, exit().
//
// The terminal backend arms the guard with the terminal's original modes and
// the bytes that switch its screen modes off; a signal handler then restores
// them with async-signal-safe calls only, replays the kept output and lets the
// signal do what it would have done (the previous handler, or the default
// action, which ends or stops the process). After a crash (SIGSEGV, SIGABRT, SIGFPE,
// SIGILL, SIGBUS) the process always ends that way, with its core dump; the
// handler runs on a stack of its own, so a stack overflow is caught too. The guard also keeps standard output and
// standard error in a file while the screen is up, and wakes the input loop
// through a pipe when the terminal was resized or the program continued.
#pragma once

#include <string_view>

struct termios;

namespace platform::terminal_guard {

// Remembers how to give the terminal back. `leaveBytes` is sent to `ttyFd`
// before the modes are restored.
void arm(int ttyFd, const struct termios& original, std::string_view leaveBytes);
// Gives the terminal back now if armed (the kept output is replayed) and disarms.
void giveBack();
// Forgets the terminal without touching it.
void disarm();

// Redirects standard output and standard error, each only when it is a
// terminal, into an unnamed file; releaseOutput() puts them back and writes
// what was kept to where they were going.
void keepOutput();
void releaseOutput();

// Every signal whose default action ends the process (the crash signals and
// the real-time signals among them) or stops it (SIGTSTP, SIGTTIN, SIGTTOU),
// and SIGCONT and SIGWINCH. A terminating, stopping or crash signal that was
// ignored when the handlers were installed stays ignored.
void installSignalHandlers();
void removeSignalHandlers();

// Readable when a resize or a continue waits to be taken; -1 without handlers.
int wakeFd();
// Takes the pending notices (and empties the pipe).
bool takeResized();
bool takeContinued();

}  // namespace platform::terminal_guard
