/*
 * Locates the quorvex executable and runs it as a child process. The path from runningProgram can
 * serve as ownProgram, whose directory is tried before PATH.
 */
#include "install/quorvex_program.h"

#include <filesystem>

namespace install {

std::optional<std::string> findQuorvex(const std::string& ownProgram, const std::string& path) {
  if (!ownProgram.empty()) {
    std::string beside = (std::filesystem::path(ownProgram).parent_path() / "quorvex").string();
    if (platform::isExecutableFile(beside)) return beside;
  }
  return platform::findOnPath("quorvex", path);
}

std::string runningProgram() {
  std::error_code error;
  // Passing an error_code makes a failed read return instead of throwing.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : self.string();
}

QuorvexRun runQuorvex(const std::string& program, const std::vector<std::string>& words, Output output,
                      const std::string& file) {
  // By convention argv[0] is the program's name, so the caller's words start at argv[1].
  std::vector<std::string> argv{"quorvex"};
  argv.insert(argv.end(), words.begin(), words.end());
  return platform::runProgram(program, argv, output, file, {"LC_ALL=C"});
}

}  // namespace install
