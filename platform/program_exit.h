// Ending a program from deep inside it.
//
// A fatal condition is raised as a ProgramExit carrying the text for the error
// output and the exit code. Only each program's main catches it, through
// runProgram(), which first gives the terminal back (the hooks registered by the
// console), then writes the text and returns the code. Nothing is written back
// to the message base on this path: no destructor of the library writes files.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace platform {

class ProgramExit : public std::exception {
 public:
  ProgramExit(int exitCode, std::string errorText)
      : exitCode_(exitCode), errorText_(std::move(errorText)) {}
  int exitCode() const { return exitCode_; }
  // Exactly what goes to the error output, bells and line ends included.
  const std::string& errorText() const { return errorText_; }
  const char* what() const noexcept override { return errorText_.c_str(); }

 private:
  int exitCode_;
  std::string errorText_;
};

// Runs a program's body; a ProgramExit ends it with its text and code.
int runProgram(const std::function<int()>& body);

// Hooks run before the text of a ProgramExit is written, most recent first;
// the console registers the one that gives the terminal back.
void addExitHook(std::function<void()> hook);
void runExitHooks();

}  // namespace platform
