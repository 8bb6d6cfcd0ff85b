// Running a library call that must end the program, in a test, as a pair that
// compares and prints directly.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "msgbase/testing/refusal.h"

namespace msgbase::testing {

// The exit code and error text that `operation` ended the program with, or
// {0, "returned normally"} when it returned.
inline std::pair<int, std::string> programExitOf(const std::function<void()>& operation) {
  std::optional<Refusal> refusal = refusalOf(operation);
  if (!refusal) return {0, "returned normally"};
  return {refusal->code, refusal->text};
}

}  // namespace msgbase::testing
