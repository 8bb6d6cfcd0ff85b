// Files opened by DOS name, in the modes the DOS programs use.
//
// Each open resolves its name anew through hostPath(), because the outside mail
// processor may create or rename files between two opens. A File owns its
// stream and closes it when it goes away; it never writes anything on its own.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A test hook for injected faults (platform/testing/file_faults.h installs one;
// the programs never do). While one is set, every open, read, write, flush,
// rename, close and removal of a host path (removeHost) first asks it how
// much may succeed: `size` bytes of a read
// or write, 1 for the other operations. Less than asked makes the operation do
// that much and then fail, as a full disk or a failing device would. `growth`
// is how many of a write's bytes lie beyond the end of the file (0 for the
// other operations): only those take new room on a disk.
enum class FileOperation { open, read, write, flush, rename, close, remove };
class FileFaultHook {
 public:
  virtual size_t allow(FileOperation operation, size_t size, size_t growth) = 0;

 protected:
  ~FileFaultHook() = default;
};
inline FileFaultHook* fileFaultHook = nullptr;

enum class FileMode {
  read,          // binary reading ("rb")
  update,        // binary reading and writing of an existing file, no truncation ("r+b")
  create,        // binary writing of a new or emptied file ("wb")
  createUpdate,  // like create, and the file can be read back ("w+b")
  append,        // binary appending, creating the file when missing ("ab")
};

class File {
 public:
  File() = default;
  static File open(std::string_view dosName, FileMode mode);
  // Opens an already resolved host path.
  static File openHost(const std::string& hostName, FileMode mode);

  File(File&& other) noexcept : stream_(other.stream_), readFailed_(other.readFailed_) { other.stream_ = nullptr; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  bool isOpen() const { return stream_ != nullptr; }
  explicit operator bool() const { return isOpen(); }

  // Reads up to `size` bytes; returns how many arrived. Fewer arrive at the end
  // of the file or when reading fails, which readFailed() tells apart.
  size_t read(void* data, size_t size);
  // True once a read of this stream failed (not merely reached the end).
  bool readFailed() const { return readFailed_; }
  // Reads exactly `size` bytes; false when fewer were there.
  bool readExact(void* data, size_t size) { return read(data, size) == size; }
  // The next byte, or -1 at the end of the file.
  int getByte() {
    if (fileFaultHook) [[unlikely]] return faultedGetByte();
    return std::getc(stream_);
  }
  bool write(const void* data, size_t size);
  // Reads and writes at a position without the stream's buffer, and without
  // moving the stream's position: each is one system call, whatever the stream
  // buffered before is written out or dropped first. For records of files held
  // open while other programs change them, where a buffered read before each
  // small write would cost a refill. readAt gives fewer bytes at the end of
  // the file or when reading fails (readFailed() tells which); writeAt is
  // false unless every byte was written.
  size_t readAt(int64_t position, void* data, size_t size);
  bool writeAt(int64_t position, const void* data, size_t size);
  bool putByte(uint8_t byte) {
    if (fileFaultHook) [[unlikely]] return write(&byte, 1);
    return std::putc(byte, stream_) != EOF;
  }

  // Positions are absolute; a negative position fails, as a DOS seek does.
  bool seek(int64_t position);
  bool seekEnd();
  int64_t tell();
  // The length of the file, keeping the current position.
  int64_t size();
  // The file's status as the system has it now (its length and links among
  // them), after writing out what the stream buffered; nothing when it fails.
  std::optional<struct ::stat> status();
  // Cuts the file (or lengthens it with zeros) to `size` bytes, after writing
  // out what the stream buffered.
  bool truncate(int64_t size);
  bool flush();
  // Flushes and asks the system to put the file's data on the disk, so that a
  // rename that follows cannot reach the disk before the data does.
  bool sync();
  // Flushes and asks the system to start putting the file's data on the disk
  // without waiting for it: a long write that ends with sync() has then
  // little left to wait for.
  bool startWriteBack();
  // Closes the stream; false when buffered data could not be written.
  bool close();
  // Makes the file readable and writable by its owner only, for a file that
  // is to hold a password: called before the secret is written.
  bool restrictToOwner();

  std::FILE* stream() { return stream_; }

 private:
  explicit File(std::FILE* stream) : stream_(stream) {}
  int faultedGetByte();
  std::FILE* stream_ = nullptr;
  bool readFailed_ = false;
};

// True when the host name no longer leads to the file held open whose status
// is `held`: another file was put in its place, or none is there. A file still
// linked is taken to be the one its name leads to (files are put in place by a
// rename, which unlinks the one held), which costs no look-up of the name.
bool leadsElsewhere(const struct ::stat& held, const std::string& hostName);

bool fileExists(std::string_view dosName);
// True when anything is found under the name: a file, a directory, or an entry
// that cannot even be looked at. Only a name that is plainly free is false.
bool nameTaken(std::string_view dosName);
// Why a name that is taken cannot be read as a file, in the system's words
// ("Is a directory", "Permission denied", ...).
std::string readProblem(std::string_view dosName);
// The length of a file, or nothing when it cannot be found.
std::optional<int64_t> fileSize(std::string_view dosName);

// What tells two versions of a file apart without reading it: its modification
// time at the file system's full resolution and its length.
struct FileStamp {
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t size = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of a file, or nothing when it cannot be found.
std::optional<FileStamp> fileStamp(std::string_view dosName);
// File::restrictToOwner for a file by its name.
bool restrictToOwner(std::string_view dosName);
// True when a file can be read by others than its owner (its group or anyone).
bool readableByOthers(const std::string& hostName);
bool removeFile(std::string_view dosName);
bool renameFile(std::string_view fromDosName, std::string_view toDosName);
// The same for host paths already resolved (the mail exchange's inbound and
// outbound); removeHost removes a file or an empty directory.
bool renameHost(const std::string& from, const std::string& to);
bool removeHost(const std::string& path);
// A second name `to` for the file `from` (a hard link); false when the file
// system gives none (another device, no links) or `to` is taken.
bool linkHost(const std::string& from, const std::string& to);
// True when both names are one file (the same device and inode).
bool sameHostFile(const std::string& a, const std::string& b);
// Puts the entries of a directory (renames, new and removed files) on the disk.
bool syncDirectory(std::string_view dosName);
bool makeDirectory(std::string_view dosName);
// True when a directory of that name exists (a "find first" for a directory).
bool directoryExists(std::string_view dosName);

}  // namespace platform
