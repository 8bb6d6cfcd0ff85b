/*
 * Removes, reads and replaces files by host path, reporting failure through the return value.
 * Reading and replacing are all or nothing, while a removal goes as far as it can.
 */
#include "exchange/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/dos_file.h"

namespace exchange {

namespace fs = std::filesystem;

bool removeTree(const std::string& path) {
  std::error_code error;
  // The link itself is examined, not its target, so a link to a directory is removed without
  // emptying that directory.
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return true;
  bool ok = true;
  if (fs::is_directory(status))
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
      ok = removeTree(entry.path().string()) && ok;
  return platform::removeHost(path) && ok;
}

std::optional<std::string> readHostText(const std::string& path) {
  platform::File file = platform::File::openHost(path, platform::FileMode::read);
  if (!file) return std::nullopt;
  std::string text;
  char block[4096];
  for (size_t got; (got = file.read(block, sizeof block)) > 0;) text.append(block, got);
  // A read of 0 bytes ends the loop at the end of the file and on an error alike; this keeps a cut
  // text from passing as whole.
  if (file.readFailed()) return std::nullopt;
  return text;
}

bool replaceHostFile(const std::string& path, const std::string& text, mode_t mode) {
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  // The umask can narrow the mode given to open, and a leftover ".new" file keeps its old one, so
  // it is set again here.
  bool ok = fd >= 0 && ::fchmod(fd, mode) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace exchange
