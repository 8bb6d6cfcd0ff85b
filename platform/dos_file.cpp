/*
 * Wraps stdio streams and POSIX calls behind DOS names, which hostPath() turns into host paths. A
 * File owns one stream; buffered reads and writes go through it, while positional, status and size
 * calls flush it and then work on its descriptor, so that both see the same contents. The
 * operations that FileOperation names first ask the fault hook through allowed() and do only as
 * much as it grants. Except for close(), sync(), startWriteBack() and restrictToOwner(), the
 * methods that touch the stream need an open File.
 */
#include "platform/dos_file.h"

#include <stdio_ext.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_path.h"

namespace platform {
namespace {

const char* modeText(FileMode mode) {
  switch (mode) {
    case FileMode::read: return "rb";
    case FileMode::update: return "r+b";
    case FileMode::create: return "wb";
    case FileMode::createUpdate: return "w+b";
    case FileMode::append: return "ab";
  }
  return "rb";
}

// How much of an operation an installed fault hook lets through (all of it without one).
size_t allowed(FileOperation operation, size_t size, size_t growth = 0) {
  // The cap keeps a hook that answers more than was asked from enlarging an operation past the
  // caller's buffer.
  return fileFaultHook ? std::min(fileFaultHook->allow(operation, size, growth), size) : size;
}

// A directory is never a file here, though fopen would open one for reading;
// for writing it refuses one by itself.
std::FILE* openStream(const std::string& hostName, FileMode mode) {
  if (mode != FileMode::read) return std::fopen(hostName.c_str(), modeText(mode));
  const int fd = ::open(hostName.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  // Asks about the descriptor and not the name, so the object checked is the very one that will be
  // read, even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    // Set after the close, which may change errno. File::open() reads it, and anything but ENOENT
    // ends the attempt there.
    errno = EISDIR;
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, modeText(mode));
  // Only a successful fdopen takes over the descriptor; otherwise it is still ours to close.
  if (!stream) ::close(fd);
  return stream;
}

}  // namespace

File File::openHost(const std::string& hostName, FileMode mode) {
  if (allowed(FileOperation::open, 1) == 0) return File();
  return File(openStream(hostName, mode));
}

File File::open(std::string_view dosName, FileMode mode) {
  // Asked once per call, so an open that tries the name as spelled and then resolves it still
  // counts as one.
  if (allowed(FileOperation::open, 1) == 0) return File();
  // A name spelled as the host has it opens as it stands when it is there,
  // which is the file its resolution would find, without looking it up first.
  // Not for the modes that create: a case variant of the name may be there.
  if ((mode == FileMode::read || mode == FileMode::update) && spellsHostPath(dosName)) {
    if (std::FILE* stream = openStream(std::string(dosName), mode)) return File(stream);
    // Only a missing name is worth resolving. Any other error concerns a file that is there, and
    // the resolution would lead to it again.
    if (errno != ENOENT) return File();
  }
  return File(openStream(hostPath(dosName), mode));
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The result of this close is dropped, so a caller who must know whether the old file's data
    // was written closes it first.
    close();
    stream_ = other.stream_;
    readFailed_ = other.readFailed_;
    other.stream_ = nullptr;
  }
  return *this;
}

size_t File::read(void* data, size_t size) {
  size_t wanted = allowed(FileOperation::read, size);
  size_t got = wanted ? std::fread(data, 1, wanted, stream_) : 0;
  // A grant below the request counts as a failure even if the file would have ended there. The
  // flag is never cleared, so it tells about all reads through the stream so far.
  if (wanted < size || (got < wanted && std::ferror(stream_))) readFailed_ = true;
  return got;
}

int File::faultedGetByte() {
  uint8_t byte;
  // Going through read() makes a single byte count with the hook as one read.
  return read(&byte, 1) == 1 ? byte : EOF;
}

bool File::write(const void* data, size_t size) {
  if (size == 0) return true;
  size_t growth = 0;
  if (fileFaultHook) {
    const int64_t position = tell();
    const int64_t end = this->size();
    // The part of the write past the end: 4 bytes at position 3 of a 3-byte file grow it by 4, 2
    // bytes at position 0 of a 5-byte file by none. tell() counts buffered bytes, and size()
    // flushes them, so the two numbers fit together.
    if (position >= 0 && end >= 0) growth = size_t(std::clamp<int64_t>(position + int64_t(size) - end, 0, int64_t(size)));
  }
  size_t granted = allowed(FileOperation::write, size, growth);
  // A partial grant is still written before the call reports false, so a failed write may have
  // changed the file.
  return (granted == 0 || std::fwrite(data, 1, granted, stream_) == granted) && granted == size;
}

size_t File::readAt(int64_t position, void* data, size_t size) {
  const size_t wanted = allowed(FileOperation::read, size);
  if (wanted < size) readFailed_ = true;
  // Without the flush, pread would miss bytes written to the stream but still in its buffer.
  if (position < 0 || std::fflush(stream_) != 0) {
    readFailed_ = true;
    return 0;
  }
  size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::pread(::fileno(stream_), static_cast<char*>(data) + got, wanted - got, off_t(position + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readFailed_ = true;
    // Zero is the end of the file and leaves readFailed_ alone; only a negative result sets it.
    if (n <= 0) break;
    const bool shortRead = size_t(n) < wanted - got;
    got += size_t(n);
    // A regular file gives less only at its end: no second call to learn it.
    if (shortRead) break;
  }
  return got;
}

bool File::writeAt(int64_t position, const void* data, size_t size) {
  if (position < 0) return false;
  if (size == 0) return true;
  size_t growth = 0;
  if (fileFaultHook) {
    const int64_t end = this->size();
    if (end >= 0) growth = size_t(std::clamp<int64_t>(position + int64_t(size) - end, 0, int64_t(size)));
  }
  const size_t granted = allowed(FileOperation::write, size, growth);
  // Earlier buffered writes must go out first, or a later flush would put them over these newer
  // bytes. It also drops read-ahead, so later stream reads see the change.
  if (std::fflush(stream_) != 0) return false;
  size_t written = 0;
  while (written < granted) {
    const ssize_t n =
        ::pwrite(::fileno(stream_), static_cast<const char*>(data) + written, granted - written,
                 off_t(position + written));
    // A signal before any byte was written is no failure: the same range is tried again. A short
    // count likewise continues with the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += size_t(n);
  }
  return granted == size;
}

// A failed flush or close loses what the stream still buffered, as it does when
// the disk is full.
bool File::flush() {
  // The purge matters: bytes left in the buffer would otherwise reach the file at the next flush
  // or close, after the failure was reported.
  if (allowed(FileOperation::flush, 1) == 0) {
    ::__fpurge(stream_);
    return false;
  }
  return std::fflush(stream_) == 0;
}

bool File::seek(int64_t position) {
  if (position < 0) return false;
  return ::fseeko(stream_, off_t(position), SEEK_SET) == 0;
}

bool File::seekEnd() { return ::fseeko(stream_, 0, SEEK_END) == 0; }

int64_t File::tell() { return int64_t(::ftello(stream_)); }

int64_t File::size() {
  // Brings buffered bytes into the length that fstat reports.
  std::fflush(stream_);
  struct stat st;
  if (::fstat(::fileno(stream_), &st) != 0) return -1;
  return int64_t(st.st_size);
}

std::optional<struct ::stat> File::status() {
  struct stat st;
  if (std::fflush(stream_) != 0 || ::fstat(::fileno(stream_), &st) != 0) return std::nullopt;
  return st;
}

bool File::truncate(int64_t size) {
  // Flushed first, since bytes still buffered could otherwise be written after the cut and
  // lengthen the file again.
  return size >= 0 && std::fflush(stream_) == 0 && ::ftruncate(::fileno(stream_), off_t(size)) == 0;
}
// The order matters: fsync covers only what the kernel has, not what the stream still buffers.
bool File::sync() { return stream_ && flush() && ::fsync(::fileno(stream_)) == 0; }

bool File::startWriteBack() {
  // Offset 0 with length 0 means the whole file. This only starts the writing and promises nothing
  // about what is on the disk.
  return stream_ && flush() && ::sync_file_range(::fileno(stream_), 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
}

bool File::close() {
  if (!stream_) return true;
  bool injected = allowed(FileOperation::close, 1) == 0;
  // Must come before fclose, which would write the buffer out.
  if (injected) ::__fpurge(stream_);
  // fclose stands first so that it runs even when a fault is injected, and the descriptor is
  // released either way.
  bool ok = std::fclose(stream_) == 0 && !injected;
  // Cleared even after a failure, because fclose ends the stream regardless. A second close, such
  // as the destructor's, then does nothing and returns true.
  stream_ = nullptr;
  return ok;
}

bool File::restrictToOwner() { return stream_ && ::fchmod(::fileno(stream_), S_IRUSR | S_IWUSR) == 0; }

bool restrictToOwner(std::string_view dosName) { return ::chmod(hostPath(dosName).c_str(), S_IRUSR | S_IWUSR) == 0; }

bool readableByOthers(const std::string& hostName) {
  struct stat st;
  return ::stat(hostName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool leadsElsewhere(const struct ::stat& held, const std::string& hostName) {
  // The count is as old as `held`, so the status should be taken just before the call.
  if (held.st_nlink > 0) return false;
  struct stat named;
  if (::stat(hostName.c_str(), &named) != 0) return true;
  // Inode numbers are unique only within one device, hence both comparisons.
  return held.st_ino != named.st_ino || held.st_dev != named.st_dev;
}

bool fileExists(std::string_view dosName) {
  struct stat st;
  // A name already resolved (or spelled as the host has it) is looked at once.
  if (spellsHostPath(dosName) && ::stat(std::string(dosName).c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  return ::stat(hostPath(dosName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool nameTaken(std::string_view dosName) {
  struct stat st;
  // ENOENT and ENOTDIR mean that nothing can be there; any other error, such as a denied look-up,
  // counts as taken.
  return ::stat(hostPath(dosName).c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// Repeats the steps of opening a file for reading and reports the first that fails now, which may
// differ from the earlier failure if the file changed in between.
std::string readProblem(std::string_view dosName) {
  const std::string path = hostPath(dosName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  // It opens now: the failure was one of reading, or of the moment.
  return std::strerror(EIO);
}

std::optional<int64_t> fileSize(std::string_view dosName) {
  struct stat st;
  if (::stat(hostPath(dosName).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return int64_t(st.st_size);
}

std::optional<FileStamp> fileStamp(std::string_view dosName) {
  struct stat st;
  if (::stat(hostPath(dosName).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return FileStamp{int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec), int64_t(st.st_size)};
}

bool removeFile(std::string_view dosName) { return removeHost(hostPath(dosName)); }

bool renameFile(std::string_view fromDosName, std::string_view toDosName) {
  return renameHost(hostPath(fromDosName), hostPath(toDosName));
}

bool renameHost(const std::string& from, const std::string& to) {
  if (allowed(FileOperation::rename, 1) == 0) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool linkHost(const std::string& from, const std::string& to) {
  // A link asks the hook as a rename, so fault plans that count renames count links too.
  if (allowed(FileOperation::rename, 1) == 0) return false;
  return ::link(from.c_str(), to.c_str()) == 0;
}

bool sameHostFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  // stat follows symbolic links, so a link and its target count as one file.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool removeHost(const std::string& path) {
  if (allowed(FileOperation::remove, 1) == 0) return false;
  return std::remove(path.c_str()) == 0;
}

bool syncDirectory(std::string_view dosName) {
  std::string path = hostPath(dosName);
  // An empty path stands for the current directory. Read access is enough for fsync, and
  // O_DIRECTORY makes the open fail on anything else.
  int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The process's umask narrows the mode. False also when the name already exists, and missing
// parent directories are not created.
bool makeDirectory(std::string_view dosName) { return ::mkdir(hostPath(dosName).c_str(), 0777) == 0; }

bool directoryExists(std::string_view dosName) {
  if (isBareDrive(dosName)) return true;
  struct stat st;
  return ::stat(hostPath(dosName).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
