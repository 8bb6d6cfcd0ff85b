#include "platform/lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/dos_path.h"

namespace platform {
namespace {

// Locks of the open file description where the system has them; plain
// process locks elsewhere (which a second descriptor of the same process
// does not see and a close of any descriptor of the file drops).
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

struct flock rangeOf(short type, int64_t offset, int64_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = off_t(offset);
  range.l_len = off_t(length);
  range.l_pid = 0;  // as the locks of an open file description want it
  return range;
}

bool setLock(int fd, short type, int64_t offset, int64_t length) {
  struct flock range = rangeOf(type, offset, length);
  int result;
  do result = ::fcntl(fd, kSetLock, &range);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

LockFile LockFile::open(std::string_view dosName) {
  std::string host = hostPath(dosName);
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  return LockFile(fd);
}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LockFile::lock(int64_t offset, int64_t length, std::chrono::milliseconds wait) {
  if (fd_ < 0) return false;
  // A blocking lock has no time limit, so the lock is tried again at short
  // and growing intervals until the wait is over.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  while (!setLock(fd_, F_WRLCK, offset, length)) {
    if (errno != EAGAIN && errno != EACCES) return false;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(4));
  }
  return true;
}

void LockFile::unlock(int64_t offset, int64_t length) {
  if (fd_ >= 0) setLock(fd_, F_UNLCK, offset, length);
}

bool LockFile::share(int64_t offset, int64_t length) { return fd_ >= 0 && setLock(fd_, F_RDLCK, offset, length); }

bool LockFile::heldByOthers(int64_t offset, int64_t length) {
  if (fd_ < 0) return false;
  struct flock range = rangeOf(F_WRLCK, offset, length);
  return ::fcntl(fd_, kGetLock, &range) == 0 && range.l_type != F_UNLCK;
}

}  // namespace platform
