#include "exchange/busy_flag.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>

#include "exchange/outbound.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace exchange {
namespace {

using platform::format;

// The flags this process holds now: one that names this process and is not
// among them was left by an earlier holder that could not remove it.
std::set<std::string>& flagsHeldHere() {
  static std::set<std::string> held;
  return held;
}

// The process number a flag's first line names, if it names one.
std::optional<pid_t> holderOf(const std::string& path) {
  platform::File file = platform::File::openHost(path, platform::FileMode::read);
  char text[16] = {};
  size_t got = file ? file.read(text, sizeof text - 1) : 0;
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  if (got == 0 || end == text || *end != '\n' || pid <= 0) return std::nullopt;
  return pid_t(pid);
}

bool runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Why the flag at `path` was left behind by a holder that is gone, or nothing
// while someone may still hold it.
std::optional<std::string> whyLeftBehind(const std::string& path, const struct stat& flag) {
  if (std::time(nullptr) - flag.st_mtime > kStaleBusyFlagSeconds)
    return format("it is older than %ld hours", kStaleBusyFlagSeconds / 3600);
  std::optional<pid_t> pid = holderOf(path);
  if (!pid) return std::nullopt;
  if (*pid == ::getpid())
    return flagsHeldHere().contains(path) ? std::nullopt
                                          : std::optional<std::string>("it names this process, which does not hold it");
  if (!runs(*pid)) return format("its process %d no longer runs", int(*pid));
  return std::nullopt;
}

// The hidden name a flag of this process is written under before it is linked into place.
std::string writingName(const OutboundPlace& place, pid_t pid) {
  return place.directory + "." + place.stem + ".bsy." + std::to_string(pid);
}

// Removes what a process stopped while writing its flag left under its hidden name.
void removeWritingLeftovers(const OutboundPlace& place) {
  const std::string prefix = "." + place.stem + ".bsy.";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(place.directory, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (pid > 0 && *end == '\0' && !runs(pid_t(pid))) platform::removeHost(entry.path().string());
  }
}

enum class Creation { made, taken, failed };

// Makes the flag whole: its line written under the hidden name, then linked
// into place, which fails when a flag is there already.
Creation createWhole(const OutboundPlace& place, const std::string& path) {
  const std::string line = std::to_string(::getpid()) + "\n";
  const std::string writing = writingName(place, ::getpid());
  platform::File file = platform::File::openHost(writing, platform::FileMode::create);
  const bool written = file && file.write(line.data(), line.size());
  if (!file.close() || !written) {
    ::unlink(writing.c_str());
    return Creation::failed;
  }
  int linked = ::link(writing.c_str(), path.c_str());
  const int linkError = errno;
  ::unlink(writing.c_str());
  if (linked == 0) return Creation::made;
  if (linkError == EEXIST) return Creation::taken;
  if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP) return Creation::failed;
  // A file system without links: the flag is made in place, and is empty for
  // as long as its line takes to write.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return errno == EEXIST ? Creation::taken : Creation::failed;
  const bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    return Creation::failed;
  }
  return Creation::made;
}

}  // namespace

BusyFlag::BusyFlag(const OutboundPlace& place, int patienceSeconds) : path_(place.directory + place.stem + ".bsy") {
  for (int tries = 0;; ++tries) {
    switch (createWhole(place, path_)) {
      case Creation::made:
        held_ = true;
        flagsHeldHere().insert(path_);
        removeWritingLeftovers(place);
        return;
      case Creation::failed: return;
      case Creation::taken: break;
    }
    struct stat flag;
    if (::stat(path_.c_str(), &flag) != 0) continue;  // gone meanwhile: try again at once
    if (std::optional<std::string> why = whyLeftBehind(path_, flag)) {
      // Only the flag that was judged goes, not one another program made since.
      struct stat now;
      if (::stat(path_.c_str(), &now) != 0 || now.st_ino != flag.st_ino || now.st_dev != flag.st_dev) continue;
      if (platform::removeHost(path_)) {
        takeOverNote_ = format("took over the busy flag %s: %s", path_.c_str(), why->c_str());
        continue;
      }
    }
    if (tries >= patienceSeconds * 10) return;
    ::usleep(100 * 1000);
  }
}

BusyFlag::~BusyFlag() {
  if (!held_) return;
  flagsHeldHere().erase(path_);
  platform::removeHost(path_);
}

}  // namespace exchange
