// A temporary directory for a test, made current while the test runs.
#pragma once

#include <string>
#include <string_view>

namespace platform::testing {

class ScratchDir {
 public:
  ScratchDir();  // creates a fresh directory and changes into it
  // The same in memory (/dev/shm, when the host has it), for tests that write
  // many files.
  struct InMemory {};
  explicit ScratchDir(InMemory);
  ~ScratchDir();  // changes back and removes the directory with its contents
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Writes a whole file under a host path (parents must exist).
void writeHostFile(const std::string& hostName, std::string_view bytes);
// Reads a whole file under a host path; empty when missing.
std::string readHostFile(const std::string& hostName);
void makeHostDir(const std::string& hostName);

}  // namespace platform::testing
