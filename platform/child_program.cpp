/*
 * Starts child programs with posix_spawn and waits for them, in two ways. runCommandLine and
 * runInteractiveShell go through spawnInterpreter, which ignores interrupts for the duration and,
 * for a command line, relays the error output while keeping its tail. runProgram uses no
 * interpreter: it sends output to a pipe or a file and errors to a pipe, and drain reads the pipes
 * before the child is reaped. On both ways the parent closes its own write ends after the spawn,
 * or it would never see a pipe end.
 */
#include "platform/child_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_path.h"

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
  // A copy would put the saved actions back a second time, perhaps while another wait still needs
  // the signals ignored.
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

  // The signals the child must get back with their default action: those that
  // were not ignored before this process started to wait.
  void defaultsForChild(sigset_t& set) const {
    sigemptyset(&set);
    // An ignored signal stays ignored across exec, so without this set the child would inherit the
    // SIG_IGN installed by the constructor. A signal that was already ignored before stays ignored
    // in the child too.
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
    // Zero is the end of the pipe. A negative result is usually EAGAIN, since waitForChild makes
    // the pipe non-blocking, and means there is nothing more for now.
    if (n <= 0) return;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(STDERR_FILENO, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      // A failed write gives up showing the rest of this piece, but the piece is still kept below.
      if (w <= 0) break;
      done += w;
    }
    kept.append(buffer, size_t(n));
    // The cut is made at the front: with 4000 bytes kept and 1024 more appended, 928 go and the
    // last 4096 stay.
    if (kept.size() > kKeptErrorOutput) kept.erase(0, kept.size() - kKeptErrorOutput);
  }
}

void setResultFromStatus(ChildResult& result, int status) {
  // Only one of the two applies to a child that ended, and the other field keeps its default:
  // after a death by signal exitCode is still -1.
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
    // The pipe is read while the child runs, because a child that fills it would block and never
    // end.
    for (;;) {
      struct pollfd watch = {readFd, POLLIN, 0};
      // The limit of 100 ms lets waitpid be asked even when nothing arrives. That is how the
      // child's end is noticed while a background program still holds the pipe.
      int ready = ::poll(&watch, 1, 100);
      if (ready > 0) {
        passOn(readFd, result.errorOutput);
        // No writer is left and passOn has taken what remained, so only the blocking wait below is
        // still to do.
        if (watch.revents & (POLLHUP | POLLERR)) break;
      }
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        ended = true;
        // Text written between the last read and the child's end may still be in the pipe.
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
  // Lives until this function returns, so the signals stay ignored until the child has been waited
  // for.
  InterruptsIgnored ignored;

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  ignored.defaultsForChild(defaults);
  sigset_t noMask;
  // The child starts with no signal blocked, whatever this process blocks at the moment.
  sigemptyset(&noMask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noMask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int errorPipe[2] = {-1, -1};
  // Both ends close on exec, so the child keeps only the copy that dup2 makes as its standard
  // error. When no pipe can be made the command still runs, with its errors going straight to this
  // process's standard error and none kept.
  if (keepErrors && ::pipe2(errorPipe, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
  } else {
    errorPipe[0] = errorPipe[1] = -1;
  }

  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Anything stdio still buffers has to go out first, or it would appear after the child's output.
  std::fflush(nullptr);
  pid_t pid = -1;
  // The error number is the return value, not errno. An interpreter name without a slash is looked
  // up on PATH.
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

// This process's environment with the variables of `overrides` replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> variables = overrides;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view variable(*v);
    bool replaced = false;
    for (const std::string& o : overrides) {
      const size_t equals = o.find('=');
      // The comparison includes the equals sign, so LC=x replaces LC and leaves LC_ALL alone. An
      // override without an equals sign is passed on but replaces nothing.
      if (equals != std::string::npos && variable.substr(0, equals + 1) == std::string_view(o).substr(0, equals + 1))
        replaced = true;
    }
    if (!replaced) variables.emplace_back(variable);
  }
  return variables;
}

// The pointers lead into the strings of texts, which must outlive the result and stay unchanged.
// The closing null marks the end of the list for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Reads both pipes to their ends.
void drain(int outFd, std::string& out, int errFd, std::string& err) {
  // Both pipes are watched together: reading one to its end first could leave the child blocked on
  // the other, full one, with neither side able to go on.
  struct pollfd watch[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  char buffer[4096];
  // A descriptor of -1 is not counted and poll passes over it, so a run whose output goes to a
  // file waits for the error pipe alone.
  int open = (outFd >= 0) + (errFd >= 0);
  while (open > 0) {
    if (::poll(watch, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (watch[i].fd < 0 || !(watch[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(watch[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(watch[i].fd);
        watch[i].fd = -1;
        --open;
      } else {
        into[i]->append(buffer, size_t(n));
      }
    }
  }
}

}  // namespace

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  // Directories usually carry execute permission too, so the test for a regular file is needed.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findOnPath(const std::string& name, const std::string& path) {
  size_t start = 0;
  // The loop also runs with start equal to the size, which gives a trailing colon its empty entry:
  // for "/bin:" of size 5, start becomes 5 after "/bin" and the current directory is tried. An
  // empty path tries it once as well.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string directory = end > start ? path.substr(start, end - start) : ".";
    std::string candidate = directory + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& argvWords, ChildOutput output,
                      const std::string& file, const std::vector<std::string>& environment) {
  ProgramRun run;
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  int outFile = -1;
  if (output == ChildOutput::captured) {
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
      run.startError = std::strerror(errno);
      return run;
    }
  } else {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (output == ChildOutput::replace ? O_TRUNC : O_APPEND);
    outFile = ::open(hostPath(file).c_str(), flags, 0644);
    if (outFile < 0) {
      run.startError = file + ": " + std::strerror(errno);
      return run;
    }
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    run.startError = std::strerror(errno);
    for (int fd : {outPipe[0], outPipe[1], outFile})
      if (fd >= 0) ::close(fd);
    return run;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output == ChildOutput::captured ? outPipe[1] : outFile, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

  // The argument vector needs pointers to writable characters, so the words are copied. The copies
  // have to last until posix_spawn returns.
  std::vector<std::string> arguments = argvWords;
  std::vector<std::string> variables = environmentWith(environment);
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(variables);

  pid_t pid = -1;
  int failure = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : {outPipe[1], errPipe[1], outFile})
    if (fd >= 0) ::close(fd);
  if (failure != 0) {
    run.startError = program + ": " + std::strerror(failure);
    for (int fd : {outPipe[0], errPipe[0]})
      if (fd >= 0) ::close(fd);
    return run;
  }
  run.started = true;
  // Reading comes before waiting, since a child blocked on a full pipe could not exit. Unlike
  // waitForChild, this lasts until every holder of the pipes has closed them, background programs
  // included.
  drain(outPipe[0], run.output, errPipe[0], run.errors);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return run;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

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

std::string shellWord(std::string_view word) {
  auto plain = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._/-+,:@%=").find(char(c)) != std::string_view::npos;
  };
  // An empty word needs the quotes, or the shell would see no word at all.
  bool quote = word.empty();
  for (unsigned char c : word) quote = quote || !plain(c);
  if (!quote) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting opened again.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace platform
