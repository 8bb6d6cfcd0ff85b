// Starting the mail processor quorvex: found beside the installer's own
// program, else on PATH, and run with an argument vector, never through a
// shell, so that no answer can change what runs. The installer makes the
// redirections itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/child_program.h"

namespace install {

// Where quorvex's standard output goes, and how a run ended.
using Output = platform::ChildOutput;
using QuorvexRun = platform::ProgramRun;

// The quorvex in the directory of `ownProgram` when there is one, else the
// first on `path` (a PATH value); nothing when neither is an executable file.
std::optional<std::string> findQuorvex(const std::string& ownProgram, const std::string& path);

// The host path of the running program ("" when it cannot be told).
std::string runningProgram();

// Runs `program` with `words` as its arguments, each one argument byte for
// byte. Its standard input is empty; its standard output goes where `output`
// says (`file` is a DOS name). It runs in the C locale, where quorvex takes its
// arguments and writes its texts as the code page bytes the installer holds.
QuorvexRun runQuorvex(const std::string& program, const std::vector<std::string>& words, Output output,
                      const std::string& file = "");

}  // namespace install
