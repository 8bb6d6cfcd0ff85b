// Running a library call that must end the program, in a test.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/program_exit.h"

namespace msgbase::testing {

// The exit code and error text that `operation` ended the program with, or
// {0, "returned normally"} when it returned.
inline std::pair<int, std::string> programExitOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const platform::ProgramExit& exit) {
    return {exit.exitCode(), exit.errorText()};
  }
  return {0, "returned normally"};
}

}  // namespace msgbase::testing
