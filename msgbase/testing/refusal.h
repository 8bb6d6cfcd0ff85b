// Running an operation that may end the program, in a test.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/program_exit.h"

namespace msgbase::testing {

// How a refused operation ended: its exit code and its error text.
struct Refusal {
  int code = 0;
  std::string text;
  bool operator==(const Refusal&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Refusal& r) {
    return out << "exit " << r.code << " \"" << r.text << "\"";
  }
};

// Runs `operation`; the ProgramExit it raised, or nothing when it ran through.
template <class Operation>
std::optional<Refusal> refusalOf(Operation&& operation) {
  try {
    std::forward<Operation>(operation)();
  } catch (const platform::ProgramExit& exit) {
    return Refusal{exit.exitCode(), exit.errorText()};
  }
  return std::nullopt;
}

}  // namespace msgbase::testing
