// Starting the real programs from a benchmark, as a user's shell would.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// Runs a program (looked for on the PATH) to its end, its standard output into
// the file `output` (created or emptied), and its error output too when
// `withErrors`; its exit code, or -1 when it could not be started or did not
// exit. A program like grep stops at its first match when its output is
// /dev/null, so a count that must be made goes to a file.
inline int runToEnd(const std::vector<std::string>& argv, const char* output = "/dev/null", bool withErrors = false) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (withErrors) ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child;
  const int failed = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
