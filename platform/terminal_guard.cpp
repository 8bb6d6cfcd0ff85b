#include "platform/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace platform::terminal_guard {
namespace {

// Everything a signal handler reads lives in plain static storage.
struct Guard {
  volatile sig_atomic_t armed = 0;
  int ttyFd = -1;
  struct termios original{};
  char leave[512]{};
  size_t leaveLength = 0;
  // Kept output: the file and the descriptors saved for fd 1 and fd 2.
  int keptFile[3] = {-1, -1, -1};
  int savedFd[3] = {-1, -1, -1};
  volatile sig_atomic_t keeping = 0;
  int wakePipe[2] = {-1, -1};
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  bool handlersInstalled = false;
  bool ownCrashStack = false;
  bool atExitRegistered = false;
};

Guard guard;

constexpr int kCrashes[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
// The signals whose default action ends the process (the crashes among them),
// besides the real-time ones, which all do; and those whose default action
// stops it. SIGKILL and SIGSTOP cannot be caught.
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                           SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU,
                           SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,  SIGSYS};
constexpr int kStopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};
struct sigaction previousActions[NSIG];
bool handled[NSIG];

// A stack of its own for the crash handler, so that it runs even when the
// crash is a stack overflow.
alignas(16) char crashStack[64 * 1024];

bool isCrash(int signal) {
  for (int crash : kCrashes)
    if (crash == signal) return true;
  return false;
}

void writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: dup2, pread, write, close.
void releaseOutputSafely() {
  if (!guard.keeping) return;
  guard.keeping = 0;
  for (int fd = 1; fd <= 2; ++fd) {
    if (guard.savedFd[fd] < 0) continue;
    ::dup2(guard.savedFd[fd], fd);
    ::close(guard.savedFd[fd]);
    guard.savedFd[fd] = -1;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
      ssize_t n = ::pread(guard.keptFile[fd], buffer, sizeof buffer, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      writeAll(fd, buffer, static_cast<size_t>(n));
      offset += n;
    }
    ::close(guard.keptFile[fd]);
    guard.keptFile[fd] = -1;
  }
}

void giveBackSafely() {
  if (guard.armed) {
    guard.armed = 0;
    writeAll(guard.ttyFd, guard.leave, guard.leaveLength);
    ::tcsetattr(guard.ttyFd, TCSADRAIN, &guard.original);
    ::tcflush(guard.ttyFd, TCIFLUSH);  // no stray keys or mouse reports for the shell
  }
  releaseOutputSafely();
}

void wake() {
  if (guard.wakePipe[1] >= 0) {
    int saved = errno;
    char byte = 1;
    (void)!::write(guard.wakePipe[1], &byte, 1);
    errno = saved;
  }
}

// Every signal the guard catches: those that end or stop the process, and the
// notices of a continue and a resize.
std::vector<int> caughtSignals() {
  std::vector<int> all(std::begin(kEnding), std::end(kEnding));
  all.insert(all.end(), std::begin(kStopping), std::end(kStopping));
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) all.push_back(signal);
  all.push_back(SIGCONT);
  all.push_back(SIGWINCH);
  return all;
}

// Lets the signal act as if we had not caught it: the previous handler runs,
// or the default action (ending or stopping the process) happens.
void passOn(int signal) {
  struct sigaction ours;
  ::sigaction(signal, &previousActions[signal], &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  // Still here: the previous handler returned, or the process was stopped and
  // continued. Catch the signal again.
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
  ::sigaction(signal, &ours, nullptr);
}

// After a crash, the previous handler (a sanitizer's report, say) or the
// default action, which ends the process with a core dump. A fault of the
// program's own (reported by the kernel) comes back when this handler returns,
// so that the core shows the fault itself; a crash signal sent by abort() or
// kill() is raised again. When a previous handler returns from that, the
// default action ends the process all the same.
void onCrash(int signal, siginfo_t* info, void*) {
  giveBackSafely();
  ::sigaction(signal, &previousActions[signal], nullptr);
  if (info != nullptr && info->si_code > 0) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

void onSignal(int signal) {
  int saved = errno;
  switch (signal) {
    case SIGWINCH:
      guard.resized = 1;
      wake();
      break;
    case SIGCONT:
      guard.continued = 1;
      wake();
      break;
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      giveBackSafely();
      passOn(signal);
      guard.continued = 1;
      wake();
      break;
    default:
      giveBackSafely();
      passOn(signal);
      break;
  }
  errno = saved;
}

void atExit() { giveBackSafely(); }

}  // namespace

void arm(int ttyFd, const struct termios& original, std::string_view leaveBytes) {
  guard.armed = 0;
  guard.ttyFd = ttyFd;
  guard.original = original;
  guard.leaveLength = std::min(leaveBytes.size(), sizeof guard.leave);
  std::memcpy(guard.leave, leaveBytes.data(), guard.leaveLength);
  if (!guard.atExitRegistered) {
    std::atexit(atExit);
    guard.atExitRegistered = true;
  }
  guard.armed = 1;
}

void giveBack() {
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  giveBackSafely();
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void disarm() { guard.armed = 0; }

void keepOutput() {
  if (guard.keeping) return;
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd = 1; fd <= 2; ++fd) {
    if (!::isatty(fd)) continue;
    FILE* file = std::tmpfile();
    if (!file) continue;
    int kept = ::dup(fileno(file));
    std::fclose(file);
    int saved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (kept < 0 || saved < 0) {
      if (kept >= 0) ::close(kept);
      if (saved >= 0) ::close(saved);
      continue;
    }
    ::fcntl(kept, F_SETFD, FD_CLOEXEC);
    ::dup2(kept, fd);
    guard.keptFile[fd] = kept;
    guard.savedFd[fd] = saved;
  }
  guard.keeping = 1;
}

void releaseOutput() {
  std::fflush(stdout);
  std::fflush(stderr);
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  releaseOutputSafely();
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void installSignalHandlers() {
  if (guard.handlersInstalled) return;
  if (::pipe2(guard.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) guard.wakePipe[0] = guard.wakePipe[1] = -1;
  // Where the thread has no signal stack yet (a sanitizer may have set one).
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t own{};
    own.ss_sp = crashStack;
    own.ss_size = sizeof crashStack;
    guard.ownCrashStack = ::sigaltstack(&own, nullptr) == 0;
  }
  for (int signal : caughtSignals()) {
    ::sigaction(signal, nullptr, &previousActions[signal]);
    bool wasIgnored = previousActions[signal].sa_handler == SIG_IGN;
    // A terminating, stopping or crash signal that was ignored (under nohup,
    // say) stays ignored.
    if (wasIgnored && signal != SIGCONT && signal != SIGWINCH) continue;
    handled[signal] = true;
    struct sigaction action{};
    // While the terminal is given back, a program in the background is not
    // stopped for touching it: the stops wait until the handler passes the
    // signal on.
    sigemptyset(&action.sa_mask);
    for (int stop : kStopping) sigaddset(&action.sa_mask, stop);
    if (isCrash(signal)) {
      action.sa_sigaction = onCrash;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    } else {
      action.sa_handler = onSignal;
      action.sa_flags = SA_RESTART;
    }
    ::sigaction(signal, &action, nullptr);
  }
  guard.handlersInstalled = true;
}

void removeSignalHandlers() {
  if (!guard.handlersInstalled) return;
  for (int signal = 1; signal < NSIG; ++signal)
    if (handled[signal]) {
      ::sigaction(signal, &previousActions[signal], nullptr);
      handled[signal] = false;
    }
  if (guard.ownCrashStack) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    guard.ownCrashStack = false;
  }
  for (int& fd : guard.wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  guard.handlersInstalled = false;
}

int wakeFd() { return guard.wakePipe[0]; }

namespace {
void drainWakePipe() {
  char buffer[64];
  if (guard.wakePipe[0] >= 0)
    while (::read(guard.wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}
}  // namespace

bool takeResized() {
  drainWakePipe();
  bool was = guard.resized;
  guard.resized = 0;
  return was;
}

bool takeContinued() {
  drainWakePipe();
  bool was = guard.continued;
  guard.continued = 0;
  return was;
}

}  // namespace platform::terminal_guard
