/*
 * Gives a test its own working directory by creating a unique one, changing the process into it
 * and undoing both at destruction, with helpers to write and read whole files.
 */
#include "platform/testing/scratch_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace platform::testing {

namespace {

std::string makeScratch(const std::filesystem::path& parent) {
  std::string pattern = (parent / "vyn-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern then holds the real name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

ScratchDir::ScratchDir(InMemory)
    : path_(makeScratch(std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                   : std::filesystem::temp_directory_path())),
      previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path_);
}

ScratchDir::ScratchDir()
    : path_(makeScratch(std::filesystem::temp_directory_path())), previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  // The error code keeps the destructor from throwing. The old directory becomes current first, so
  // the process is not left in a removed one.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeHostFile(const std::string& hostName, std::string_view bytes) {
  std::ofstream out(hostName, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readHostFile(const std::string& hostName) {
  std::ifstream in(hostName, std::ios::binary);
  std::ostringstream all;
  // A file that did not open yields no characters here, hence the empty result.
  all << in.rdbuf();
  return all.str();
}

void makeHostDir(const std::string& hostName) { std::filesystem::create_directories(hostName); }

}  // namespace platform::testing
