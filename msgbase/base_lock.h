// Locks that keep two programs from changing the same part of a base at once.
//
// The reader, every command of quorvex that writes, the import, the export
// and the purge may run at the same time on one base. Each change of a base
// file is a short exclusive section under one of these locks; reading needs
// none, because every writer leaves each file a consistent prefix at every
// step (a text record is whole before the index record that points at it).
//
// The locks are byte ranges of the lock file "BaseLock.Vyn" in the base
// directory, which stays empty (no base file gains a byte):
//   byte 0          the tables: "BaseDesc.Vyn", "Origins.Vyn", "FriendNd.Vyn",
//                   "Route.Vyn" and the node configuration
//   byte 1          the pointers: "LastRead.Vyn", the journal "DestPtr.Vyn" and
//                   the message-id serials "MsgIdNo.Vyn"
//   byte 2 + a      the two files of area a
//   bytes 0 to 32769  the whole base (the purge)
//   byte 65536 + n  shared by the programs waiting for byte n (65536 + 32770
//                   for the whole base, whose waiters share every byte from
//                   65536 to it): one that lets a lock go and takes it again
//                   at once lets them have their turn first
// They belong to the process that holds them and go with it however it ends,
// so a killed holder never leaves the base locked.
//
// Order: the tables, then areas by ascending number, then the pointers; a
// lock that the same Base already holds covering the range is taken again for
// free. A lock that cannot be had within Base::locks.wait (a few seconds) is
// refused with a text that says what is busy and that nothing was written.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/result.h"
#include "platform/lock_file.h"

namespace msgbase {

struct Base;

struct BaseLocks {
  std::chrono::milliseconds wait{5000};  // how long a lock is waited for
  std::string name;                      // the lock file the handle is open on
  platform::LockFile file;               // opened at the first lock
  struct Range {
    int64_t offset = 0, length = 0;  // length 0: to the end
  };
  std::vector<Range> held;  // the ranges this Base holds now
  // Counts the locks taken: while it stays the same, no lock of this Base was
  // let go and taken again, so what was read under one is still so.
  uint64_t taken = 0;
};

// A held lock, released when it goes (or by release()). It keeps the base by
// pointer: the Base must stay where it is while the lock is held.
class [[nodiscard]] BaseLock {
 public:
  BaseLock() = default;
  BaseLock(BaseLock&& other) noexcept;
  BaseLock& operator=(BaseLock&& other) noexcept;
  BaseLock(const BaseLock&) = delete;
  BaseLock& operator=(const BaseLock&) = delete;
  ~BaseLock() { release(); }

  void release();

 private:
  friend Result<BaseLock> takeLock(Base& base, BaseLocks::Range range, const std::string& what);
  BaseLock(Base& base, BaseLocks::Range range) : base_(&base), range_(range) {}
  Base* base_ = nullptr;  // nothing held: a lock covered by an outer one, or moved away
  BaseLocks::Range range_;
};

// The locks of areas kept across a run of changes of them (an import storing
// message after message, its areas mixed), so that the run takes each once
// instead of once per message. An area's lock is taken when first asked for
// and kept while the run goes on; the locks are held in ascending order, so one
// asked for below others held first lets those go. Held for a turn at most,
// then all let go (the next one asked for is taken again), which lets a program
// waiting for one of them go first.
class AreaRunLock {
 public:
  explicit AreaRunLock(std::chrono::milliseconds turn = std::chrono::milliseconds(50)) : turn_(turn) {}
  // Holds the lock of `area` of `base`; the refusal of lockArea otherwise.
  Outcome hold(Base& base, int area);
  // Lets every lock go.
  void release();

 private:
  struct Held {
    int area;
    BaseLock lock;
  };
  std::chrono::milliseconds turn_;
  std::vector<Held> held_;  // by ascending area
  std::chrono::steady_clock::time_point since_;
};

// The lock file's DOS name: baseDir + "BaseLock.Vyn".
std::string lockFileName(const Base& base);

// The two files of an area: every append, status change and rewrite of them.
Result<BaseLock> lockArea(Base& base, int area);
// The area table and the other tables of the base, around a read-change-write.
Result<BaseLock> lockTables(Base& base);
// "LastRead.Vyn", "DestPtr.Vyn" and "MsgIdNo.Vyn": the last in the order, so a
// writer that holds an area may take it.
Result<BaseLock> lockPointers(Base& base);
// Everything at once, for a run that rewrites many files of the base.
Result<BaseLock> lockWholeBase(Base& base);

}  // namespace msgbase
