// Programs the reader starts: the command interpreter with a command line, or
// the interpreter on its own as an interactive shell.
//
// The interpreter is the program named by COMSPEC, else by SHELL, else
// /bin/sh; a command line runs as `INTERPRETER -c LINE`. The child gets the
// process's standard input and output. While it runs, this process ignores
// SIGINT and SIGQUIT (the child takes them with their usual meaning), so a
// Ctrl-C typed at the child does not end the reader behind it.
//
// A caller that owns the terminal gives it back around the run
// (platform::ConsoleSuspension), so the child has the terminal to itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a child program ended.
struct ChildResult {
  bool started = false;  // false when the interpreter could not be started at all
  int exitCode = -1;     // its exit status, when it exited
  int signal = 0;        // the signal that ended it, else 0
  // For command lines: the last of what the child wrote to standard error
  // (passed on to this process's standard error as it came), so that a caller
  // can show why a command failed. Raw bytes, whatever the child wrote.
  std::string errorOutput;

  bool succeeded() const { return started && signal == 0 && exitCode == 0; }
};

// The most of a child's error output that ChildResult keeps (its tail).
inline constexpr size_t kKeptErrorOutput = 4096;

// COMSPEC, else SHELL, else /bin/sh; a variable that is set but empty counts
// as not set.
std::string commandInterpreter();

// `INTERPRETER -c LINE`, waited for.
ChildResult runCommandLine(std::string_view line);
// The interpreter run interactively, waited for. Its standard error stays the
// process's own (an interactive shell prompts there), so nothing is kept.
ChildResult runInteractiveShell();

// Where the standard output of a program run with an argument vector goes.
enum class ChildOutput {
  captured,  // kept in ProgramRun::output
  replace,   // into the named file, started afresh (">")
  append,    // at the end of the named file, made when missing (">>")
};

struct ProgramRun {
  bool started = false;
  std::string startError;  // why it did not start
  int exitCode = -1;
  int signal = 0;
  std::string output;  // standard output, when captured
  std::string errors;  // standard error, always kept
  bool succeeded() const { return started && signal == 0 && exitCode == 0; }
};

// True when `path` is a regular file this process may execute.
bool isExecutableFile(const std::string& path);

// The first executable `name` in the directories of `path` (a PATH value, an
// empty entry being the current directory); nothing when there is none.
std::optional<std::string> findOnPath(const std::string& name, const std::string& path);

// Runs the program at path `program` with the argument vector `argv` (its
// first word is the program's name for itself), never through a shell, so no
// word can change what runs; waits for it. Its standard input is empty, its
// standard output goes where `output` says (`file` is a DOS name), its error
// output is kept. The environment is this process's, with each "NAME=VALUE"
// of `environment` in place of the variable of that name.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& argv, ChildOutput output,
                      const std::string& file = "", const std::vector<std::string>& environment = {});

// `word` as one word for the interpreter: unchanged when it holds only
// letters, digits and "._/-+,:@%=", otherwise in single quotes.
std::string shellWord(std::string_view word);

}  // namespace platform
