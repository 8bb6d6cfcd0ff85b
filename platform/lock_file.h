// Exclusive locks on byte ranges of a lock file, for programs that share files.
//
// The lock file only carries locks: nothing is ever written into it, so it
// stays empty and can sit beside files whose layout is fixed. The locks belong
// to the open file (the kernel's open file description), not to the process:
// two LockFiles of one process exclude each other as two processes do, and
// closing some other descriptor of the same file releases nothing. The kernel
// drops every lock of a process that ends, however it ends, so a killed holder
// never leaves a range locked. The descriptor is not inherited by child
// programs. Ranges may lie beyond the end of the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class LockFile {
 public:
  LockFile() = default;
  // Opens the lock file, creating it empty when missing; not open on failure.
  static LockFile open(std::string_view dosName);

  LockFile(LockFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();

  bool isOpen() const { return fd_ >= 0; }

  // Takes the bytes [offset, offset + length) exclusively, waiting up to `wait`
  // while another open of the file holds any of them; a length of 0 means every
  // byte from offset on. False when the wait ran out.
  bool lock(int64_t offset, int64_t length, std::chrono::milliseconds wait);
  void unlock(int64_t offset, int64_t length);

  // A shared hold of a range, taken at once or not at all; many opens may
  // share it, and it keeps an exclusive lock of the range from being had.
  bool share(int64_t offset, int64_t length);
  // True when another open of the file holds any byte of the range, shared
  // or exclusively.
  bool heldByOthers(int64_t offset, int64_t length);

 private:
  explicit LockFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
