// Counts the bytes a terminal backend sends, on a pseudo-terminal: a thread
// reads the other side and counts what arrives up to a marker written after
// each step.
#pragma once

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace bench {

inline constexpr std::string_view kMarker = "\x1b[?9999$p-end-of-step-";

class PtyCounter {
 public:
  explicit PtyCounter(int width = 80, int rows = 25) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(width);
    if (openpty(&master_, &slave_, name_, nullptr, &size) != 0) master_ = slave_ = -1;
    reader_ = std::thread([this] { readLoop(); });
  }
  ~PtyCounter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ::close(slave_);
    ::close(master_);
    reader_.join();
  }
  bool ok() const { return master_ >= 0; }
  // The terminal's window becomes `width` x `rows`, as when the user drags it.
  void resize(int width, int rows) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(width);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  const char* device() const { return name_; }

  // Bytes that reached the terminal since the last call.
  size_t settle() {
    std::unique_lock lock(mutex_);
    markerSeen_ = false;
    lock.unlock();
    (void)!::write(slave_, kMarker.data(), kMarker.size());
    lock.lock();
    seen_.wait(lock, [this] { return markerSeen_ || stopping_; });
    size_t bytes = counted_;
    counted_ = 0;
    return bytes;
  }

 private:
  void readLoop() {
    std::string tail;
    char buffer[8192];
    for (;;) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      std::lock_guard lock(mutex_);
      tail.append(buffer, n);
      size_t at = tail.find(kMarker);
      if (at != std::string::npos) {
        counted_ += at;
        tail.erase(0, at + kMarker.size());
        counted_ += tail.size();  // nothing should follow a marker before the next step
        tail.clear();
        markerSeen_ = true;
        seen_.notify_all();
      } else if (tail.size() > kMarker.size()) {
        counted_ += tail.size() - kMarker.size();
        tail.erase(0, tail.size() - kMarker.size());
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  char name_[128] = {};
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable seen_;
  size_t counted_ = 0;
  bool markerSeen_ = false;
  bool stopping_ = false;
};

}  // namespace bench
