/*
 * Runs a program's body and turns a ProgramExit into error text and an exit code. The hooks run on
 * a normal return as well.
 */
#include "platform/program_exit.h"

#include <cstdio>
#include <vector>

namespace platform {
namespace {

// The list is built at first use, so registration does not depend on the initialization order of
// globals.
std::vector<std::function<void()>>& exitHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

}  // namespace

void addExitHook(std::function<void()> hook) { exitHooks().push_back(std::move(hook)); }

void runExitHooks() {
  auto& hooks = exitHooks();
  while (!hooks.empty()) {
    // Taken off the list before it runs, so a hook that throws is not run again.
    auto hook = std::move(hooks.back());
    hooks.pop_back();
    hook();
  }
}

int runProgram(const std::function<int()>& body) {
  try {
    int code = body();
    runExitHooks();
    return code;
  } catch (const ProgramExit& exit) {
    runExitHooks();
    std::fflush(stdout);
    std::fputs(exit.errorText().c_str(), stderr);
    std::fflush(stderr);
    return exit.exitCode();
  }
}

}  // namespace platform
