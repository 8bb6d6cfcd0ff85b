#include "platform/child_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/console.h"

extern char** environ;

namespace platform {
namespace {

// SIGINT and SIGQUIT ignored here for the life of the object, as a shell does
// while it waits for a foreground command; the previous actions come back after.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &previousInt_);
    ::sigaction(SIGQUIT, &ignore, &previousQuit_);
  }
  ~InterruptsIgnored() {
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGQUIT, &previousQuit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

  // The signals the child must get back with their default action: those that
  // were not ignored before this process started to wait.
  void defaultsForChild(sigset_t& set) const {
    sigemptyset(&set);
    if (previousInt_.sa_handler != SIG_IGN) sigaddset(&set, SIGINT);
    if (previousQuit_.sa_handler != SIG_IGN) sigaddset(&set, SIGQUIT);
  }

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousQuit_ {};
};

// The tail of the child's error output, passed on as it comes.
void passOn(int readFd, std::string& kept) {
  char buffer[1024];
  for (;;) {
    ssize_t n = ::read(readFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(STDERR_FILENO, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += w;
    }
    kept.append(buffer, size_t(n));
    if (kept.size() > kKeptErrorOutput) kept.erase(0, kept.size() - kKeptErrorOutput);
  }
}

void setResultFromStatus(ChildResult& result, int status) {
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// Waits for `pid`, passing its error output on from `readFd` (-1 for none)
// meanwhile. A program the child left running in the background may hold the
// pipe open after the child ended: what is there then is taken, and no more.
void waitForChild(pid_t pid, int readFd, ChildResult& result) {
  int status = 0;
  bool ended = false;
  if (readFd >= 0) {
    ::fcntl(readFd, F_SETFL, ::fcntl(readFd, F_GETFL) | O_NONBLOCK);
    for (;;) {
      struct pollfd watch = {readFd, POLLIN, 0};
      int ready = ::poll(&watch, 1, 100);
      if (ready > 0) {
        passOn(readFd, result.errorOutput);
        if (watch.revents & (POLLHUP | POLLERR)) break;
      }
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        ended = true;
        passOn(readFd, result.errorOutput);
        break;
      }
      if (done < 0 && errno != EINTR) break;
    }
    ::close(readFd);
  }
  while (!ended) {
    pid_t done = ::waitpid(pid, &status, 0);
    if (done == pid) ended = true;
    else if (done < 0 && errno != EINTR) return;
  }
  setResultFromStatus(result, status);
}

ChildResult spawnInterpreter(std::vector<std::string> arguments, bool keepErrors) {
  ChildResult result;
  InterruptsIgnored ignored;

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  ignored.defaultsForChild(defaults);
  sigset_t noMask;
  sigemptyset(&noMask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noMask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int errorPipe[2] = {-1, -1};
  if (keepErrors && ::pipe2(errorPipe, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
  } else {
    errorPipe[0] = errorPipe[1] = -1;
  }

  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  pid_t pid = -1;
  int failure = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (errorPipe[1] >= 0) ::close(errorPipe[1]);

  if (failure != 0) {
    if (errorPipe[0] >= 0) ::close(errorPipe[0]);
    return result;
  }
  result.started = true;
  waitForChild(pid, errorPipe[0], result);
  return result;
}

}  // namespace

std::string commandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/bin/sh";
}

ChildResult runCommandLine(std::string_view line) {
  return spawnInterpreter({commandInterpreter(), "-c", std::string(line)}, true);
}

ChildResult runInteractiveShell() { return spawnInterpreter({commandInterpreter()}, false); }

ChildResult runCommandLine(Console& console, std::string_view line) {
  ConsoleSuspension away(console);
  return runCommandLine(line);
}

ChildResult runInteractiveShell(Console& console) {
  ConsoleSuspension away(console);
  return runInteractiveShell();
}

std::string shellWord(std::string_view word) {
  auto plain = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._/-+,:@%=").find(char(c)) != std::string_view::npos;
  };
  bool quote = word.empty();
  for (unsigned char c : word) quote = quote || !plain(c);
  if (!quote) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace platform
