/*
 * Drives a terminal by running one short-lived tmux client per action and reading what it prints.
 * Session methods build an argument list, run() puts the socket name in front, and runProgram()
 * spawns the client and collects its output. The socket name, set in the constructor, ties a
 * session's calls to one server. Waits poll, repeating a capture or a format query until it
 * matches or time runs out. run() drops the client's exit status, so a failed command shows only
 * in later output.
 */
#include "tmux_session.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

extern char** environ;

namespace vellumor_tests {
namespace {

// Runs a program without a shell and returns its standard output. The output
// goes through a file, not a pipe: the tmux server that a client starts keeps
// the client's descriptors open for its whole life.
std::string runProgram(const std::vector<std::string>& args, int* status = nullptr) {
  std::FILE* out = std::tmpfile();
  if (!out) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The tests may themselves run inside tmux: the session must not nest into it.
  std::vector<std::string> envText;
  // Old locale entries are dropped as well, so the UTF-8 ones added below are not duplicates.
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("TMUX=") || entry.starts_with("LC_ALL=") || entry.starts_with("LANG="))
      continue;
    envText.emplace_back(entry);
  }
  envText.push_back("LC_ALL=C.UTF-8");
  envText.push_back("LANG=C.UTF-8");
  std::vector<char*> envp;
  // Pointers are taken only once envText is complete: growing the vector moves its strings and
  // would leave earlier pointers dangling.
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int waitStatus = -1;
  if (rc == 0) waitpid(pid, &waitStatus, 0);
  std::string output;
  // The child wrote through a duplicate of this descriptor, which shares its file offset, so
  // reading has to go back to the start.
  std::rewind(out);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) output.append(buffer, n);
  std::fclose(out);
  // This is the raw wait status, zero only for a normal exit with code 0; -1 means the spawn
  // failed.
  if (status) *status = rc == 0 ? waitStatus : -1;
  return output;
}

}  // namespace

bool waitUntilTrue(const std::function<bool()>& ready, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before the deadline, so the condition is tried at least once even with a zero
    // timeout.
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

bool TmuxSession::available() {
  int status = -1;
  runProgram({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::string& shellCommand, int width, int height) {
  static int counter = 0;
  // The process id separates test programs running in parallel, the counter the sessions within
  // one: process 4321's second session gets "vellumor-test-4321-2".
  socket_ = "vellumor-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  {
    // The block closes, and so flushes, the file before tmux reads it.
    std::ofstream config("tmux.conf");
    config << "set -g default-terminal tmux-256color\n"
              "set -g escape-time 0\n"
              "set -g status off\n"
              "set -g history-limit 0\n";
  }
  run({"-f", "tmux.conf", "new-session", "-d", "-x", std::to_string(width), "-y",
       std::to_string(height), shellCommand});
}

TmuxSession::~TmuxSession() { run({"kill-server"}); }

std::string TmuxSession::run(std::vector<std::string> args) {
  args.insert(args.begin(), {"tmux", "-u", "-L", socket_});
  return runProgram(args);
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "0"};
  args.insert(args.end(), keys.begin(), keys.end());
  run(args);
}

void TmuxSession::sendText(std::string_view text) {
  // With -l the text is typed literally; otherwise "Enter" would press the key.
  run({"send-keys", "-t", "0", "-l", std::string(text)});
}

void TmuxSession::sendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "0", "-H"};
  // Unsigned, so byte 0xE9 gives "e9"; a negative char would widen to "ffffffe9" and be cut to
  // "ff".
  for (unsigned char b : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    args.emplace_back(hex);
  }
  run(args);
}

void TmuxSession::resize(int width, int height) {
  run({"resize-window", "-t", "0", "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string TmuxSession::screen(bool attributes) {
  if (attributes) return run({"capture-pane", "-p", "-e", "-t", "0"});
  return run({"capture-pane", "-p", "-t", "0"});
}

bool TmuxSession::waitFor(std::string_view text, int timeoutMs) {
  return waitUntilTrue([&] { return screen().find(text) != std::string::npos; }, timeoutMs);
}

bool TmuxSession::waitForGone(std::string_view text, int timeoutMs) {
  return waitUntilTrue([&] { return screen().find(text) == std::string::npos; }, timeoutMs);
}

bool TmuxSession::waitForPane(const std::string& format, const std::string& value, int timeoutMs) {
  return waitUntilTrue([&] { return paneFormat(format) == value; }, timeoutMs);
}

std::string TmuxSession::paneFormat(const std::string& format) {
  // The reply ends in a newline; without this, "1\n" would never equal the "1" that waitForPane()
  // compares.
  std::string value = run({"display-message", "-p", "-t", "0", format});
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

}  // namespace vellumor_tests
