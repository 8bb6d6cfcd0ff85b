#include "install/quorvex_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/dos_path.h"

extern char** environ;

namespace install {
namespace {

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The environment of the child: this one, with LC_ALL=C in place of any LC_ALL.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> variables{"LC_ALL=C"};
  for (char** v = environ; *v != nullptr; ++v)
    if (std::strncmp(*v, "LC_ALL=", 7) != 0) variables.emplace_back(*v);
  return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Reads both pipes to their ends.
void drain(int outFd, std::string& out, int errFd, std::string& err) {
  struct pollfd watch[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  char buffer[4096];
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

std::optional<std::string> findQuorvex(const std::string& ownProgram, const std::string& path) {
  if (!ownProgram.empty()) {
    std::string beside = (std::filesystem::path(ownProgram).parent_path() / "quorvex").string();
    if (isExecutableFile(beside)) return beside;
  }
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry of PATH is the current directory.
    std::string directory = end > start ? path.substr(start, end - start) : ".";
    std::string candidate = directory + "/quorvex";
    if (isExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::string runningProgram() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : self.string();
}

QuorvexRun runQuorvex(const std::string& program, const std::vector<std::string>& words, Output output,
                      const std::string& file) {
  QuorvexRun run;
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  int outFile = -1;
  if (output == Output::captured) {
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
      run.startError = std::strerror(errno);
      return run;
    }
  } else {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (output == Output::replace ? O_TRUNC : O_APPEND);
    outFile = ::open(platform::hostPath(file).c_str(), flags, 0644);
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
  posix_spawn_file_actions_adddup2(&actions, output == Output::captured ? outPipe[1] : outFile, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

  std::vector<std::string> arguments{"quorvex"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<std::string> environment = childEnvironment();
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);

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
  drain(outPipe[0], run.output, errPipe[0], run.errors);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return run;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace install
