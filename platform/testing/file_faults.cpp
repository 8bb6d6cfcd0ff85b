/*
 * Both hook classes put themselves into the global fileFaultHook when built and put back the hook
 * they found when destroyed, so nested ones must end in reverse order. The file layer asks allow()
 * how many bytes of an operation may go through, and an answer below the size asked for means
 * failure. FileFaults decides alone, from its plan and running counters, while FileOperationWatch
 * runs a callback and leaves the decision to the hook beneath it.
 */
#include "platform/testing/file_faults.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::testing {

FileFaults::FileFaults(FaultPlan plan) : plan_(plan), previous_(fileFaultHook) { fileFaultHook = this; }

FileFaults::~FileFaults() { fileFaultHook = previous_; }

size_t FileFaults::allow(FileOperation operation, size_t size, size_t growth) {
  const int n = ++counts_[size_t(operation)];
  ++total_;
  size_t granted = size;
  switch (plan_.kind) {
    case FaultPlan::Kind::none:
      break;
    case FaultPlan::Kind::failKth:
      // n counts operations of this kind alone: with k = 3 the third fails, and with fromThenOn
      // the fourth and later ones too.
      if (operation == plan_.operation && (n == plan_.k || (plan_.fromThenOn && n > plan_.k))) granted = 0;
      break;
    case FaultPlan::Kind::shortKthWrite:
      if (operation == FileOperation::write && n == plan_.k) granted = std::min(size, plan_.keptBytes);
      break;
    case FaultPlan::Kind::killAtKth:
      // Compares the count over all kinds, unlike the cases above. SIGKILL cannot be caught, so no
      // destructor or buffered write runs afterwards.
      if (total_ == plan_.k) ::kill(::getpid(), SIGKILL);
      break;
    case FaultPlan::Kind::fullDisk:
      if (operation == FileOperation::write) {
        // Only the part that lengthens the file uses up space. With size 100, growth 60 and 25
        // bytes left, 25 are taken and 100 - 60 + 25 = 65 granted; a pure overwrite has growth 0
        // and passes whole.
        const size_t grown = size_t(std::min<int64_t>(int64_t(growth), plan_.bytesLeft));
        plan_.bytesLeft -= int64_t(grown);
        granted = size - growth + grown;
      }
      break;
  }
  fired_ |= granted < size;
  // What the system would say: a full disk for the writes cut short by it, a failing device otherwise.
  if (granted < size)
    errno = plan_.kind == FaultPlan::Kind::fullDisk || plan_.kind == FaultPlan::Kind::shortKthWrite ? ENOSPC : EIO;
  return granted;
}

FileOperationWatch::FileOperationWatch(std::function<void(FileOperation)> before)
    : before_(std::move(before)), previous_(fileFaultHook) {
  fileFaultHook = this;
}

FileOperationWatch::~FileOperationWatch() { fileFaultHook = previous_; }

size_t FileOperationWatch::allow(FileOperation operation, size_t size, size_t growth) {
  // Runs before the hook beneath is asked, so the callback acts even when that hook then fails the
  // operation.
  before_(operation);
  return previous_ ? previous_->allow(operation, size, growth) : size;
}

}  // namespace platform::testing
