// Injected file faults for tests: while a FileFaults lives, the file layer of
// platform/dos_file.h asks it before every open, read, write, flush, rename,
// close and removal, and it fails the ones its plan names.
//
//   FileFaults faults(FaultPlan::failing(FileOperation::write, 3));  // the 3rd write fails
//   FileFaults disk(FaultPlan::fullDisk(100));  // 100 more bytes fit, then writes come up short
//
// A failed operation leaves errno ENOSPC when the disk is full (a full disk, a
// short write), EIO otherwise.
//
// A sweep first runs an operation under a plan that never fails, to learn how
// many operations of each kind it makes (count()), and then fails each in turn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/dos_file.h"

namespace platform::testing {

struct FaultPlan {
  enum class Kind { none, failKth, shortKthWrite, fullDisk, killAtKth } kind = Kind::none;
  FileOperation operation = FileOperation::write;
  int k = 0;                  // 1 for the first operation of that kind
  bool fromThenOn = false;    // every later one fails as well
  size_t keptBytes = 0;       // of a short write
  int64_t bytesLeft = 0;      // on a full disk

  static FaultPlan never() { return {}; }
  static FaultPlan failing(FileOperation operation, int k, bool fromThenOn = false) {
    return {Kind::failKth, operation, k, fromThenOn, 0, 0};
  }
  // The k-th write stores only its first keptBytes bytes and fails.
  static FaultPlan shortWrite(int k, size_t keptBytes) {
    return {Kind::shortKthWrite, FileOperation::write, k, false, keptBytes, 0};
  }
  // Files may grow by bytesLeft bytes more; from then on every write that
  // would lengthen a file stores what still fits and fails. Overwriting bytes
  // a file has always succeeds, and so do flushes and closes: what was
  // refused was refused at once.
  static FaultPlan fullDisk(int64_t bytesLeft) { return {Kind::fullDisk, FileOperation::write, 0, true, 0, bytesLeft}; }
  // The process kills itself (SIGKILL) just before its k-th file operation of
  // any kind: what a power cut or a killed program leaves, at every step. For
  // a child process of the test.
  static FaultPlan killAt(int k) { return {Kind::killAtKth, FileOperation::open, k, false, 0, 0}; }
};

constexpr size_t kFileOperations = 7;

class FileFaults final : public FileFaultHook {
 public:
  explicit FileFaults(FaultPlan plan);
  ~FileFaults();
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  size_t allow(FileOperation operation, size_t size, size_t growth) override;

  // How many operations of a kind were asked for so far, and of all kinds.
  int count(FileOperation operation) const { return counts_[size_t(operation)]; }
  int total() const { return total_; }
  // Whether the plan has failed anything yet.
  bool fired() const { return fired_; }

 private:
  FaultPlan plan_;
  std::array<int, kFileOperations> counts_{};
  int total_ = 0;
  bool fired_ = false;
  FileFaultHook* previous_;
};

// Calls `before` ahead of every file operation while it lives (and then asks
// the hook it took the place of), for tests that act at a chosen moment of a
// run: another program writing in between, a stop once a file is there.
class FileOperationWatch final : public FileFaultHook {
 public:
  explicit FileOperationWatch(std::function<void(FileOperation)> before);
  ~FileOperationWatch();
  FileOperationWatch(const FileOperationWatch&) = delete;
  FileOperationWatch& operator=(const FileOperationWatch&) = delete;

  size_t allow(FileOperation operation, size_t size, size_t growth) override;

 private:
  std::function<void(FileOperation)> before_;
  FileFaultHook* previous_;
};

}  // namespace platform::testing
