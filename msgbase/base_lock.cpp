#include "msgbase/base_lock.h"

#include <thread>

#include "msgbase/base.h"
#include "platform/format.h"

namespace msgbase {

namespace {

constexpr int64_t kTablesByte = 0;
constexpr int64_t kPointersByte = 1;
constexpr int64_t kFirstAreaByte = 2;
// The whole base: every byte above, for the 32768 areas a base may have.
constexpr BaseLocks::Range kWholeBaseRange{0, kFirstAreaByte + 32768};

// A program that had to wait for a lock says so on a byte of its own, so that
// one that lets the lock go and wants it back at once (an import, message
// after message) lets the waiting one have its turn first: retrying now and
// then, the waiter would otherwise rarely find the lock free. One waiting for
// the whole base says so on every waiting byte, its own last, so that a look
// at one byte tells whether anyone waits for that range.
constexpr int64_t kFirstWaitByte = 65536;
constexpr BaseLocks::Range kWholeBaseWait{kFirstWaitByte + kWholeBaseRange.length, 1};
constexpr BaseLocks::Range kEveryWaitByte{kFirstWaitByte, kWholeBaseRange.length + 1};
constexpr auto kLongestTurn = std::chrono::milliseconds(100);

bool isWholeBase(BaseLocks::Range range) {
  return range.offset == kWholeBaseRange.offset && range.length == kWholeBaseRange.length;
}

BaseLocks::Range waitByteOf(BaseLocks::Range range) {
  return isWholeBase(range) ? kWholeBaseWait : BaseLocks::Range{kFirstWaitByte + range.offset, 1};
}

// Lets a program that waits for the range, or for the whole base, go first;
// for a short while at most, in case it waits for something else as well.
void letWaitersGoFirst(platform::LockFile& file, BaseLocks::Range range) {
  const BaseLocks::Range own = waitByteOf(range);
  const auto until = std::chrono::steady_clock::now() + kLongestTurn;
  while (file.heldByOthers(own.offset, own.length) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool lockInTurn(BaseLocks& locks, BaseLocks::Range range) {
  letWaitersGoFirst(locks.file, range);
  if (locks.file.lock(range.offset, range.length, std::chrono::milliseconds(0))) return true;
  const BaseLocks::Range wait = isWholeBase(range) ? kEveryWaitByte : waitByteOf(range);
  const bool announced = locks.file.share(wait.offset, wait.length);
  const bool locked = locks.file.lock(range.offset, range.length, locks.wait);
  if (announced) locks.file.unlock(wait.offset, wait.length);
  return locked;
}

int64_t rangeEnd(BaseLocks::Range r) { return r.length == 0 ? INT64_MAX : r.offset + r.length; }

bool covers(BaseLocks::Range outer, BaseLocks::Range inner) {
  return outer.offset <= inner.offset && rangeEnd(inner) <= rangeEnd(outer);
}

bool overlaps(BaseLocks::Range a, BaseLocks::Range b) {
  return a.offset < rangeEnd(b) && b.offset < rangeEnd(a);
}

Refusal busy(const std::string& what, const Base& base) {
  return refusal(Status::busy,
                 platform::format("another program is changing %s; nothing was written, try again in a moment "
                                  "(waited %g seconds)",
                                  what.c_str(), double(base.locks.wait.count()) / 1000));
}

}  // namespace

Result<BaseLock> takeLock(Base& base, BaseLocks::Range range, const std::string& what) {
  BaseLocks& locks = base.locks;
  for (const BaseLocks::Range& held : locks.held) {
    if (covers(held, range)) return BaseLock();
    // Taking a range that only partly overlaps one already held would merge
    // the two, and releasing either would release both.
    if (overlaps(held, range))
      return refusal(Status::busy, platform::format("%s cannot be locked inside another lock", what.c_str()));
  }
  std::string name = lockFileName(base);
  if (!locks.file.isOpen() || locks.name != name) {
    if (!locks.held.empty()) return refusal(Status::busy, "the base changed while a lock was held");
    locks.file = platform::LockFile::open(name);
    locks.name = name;
    if (!locks.file.isOpen())
      return refusal(Status::writeFailure, platform::format("I cannot open nor create %s", name.c_str()));
  }
  if (!lockInTurn(locks, range)) return busy(what, base);
  locks.held.push_back(range);
  ++locks.taken;
  return BaseLock(base, range);
}

BaseLock::BaseLock(BaseLock&& other) noexcept : base_(other.base_), range_(other.range_) { other.base_ = nullptr; }

BaseLock& BaseLock::operator=(BaseLock&& other) noexcept {
  if (this != &other) {
    release();
    base_ = other.base_;
    range_ = other.range_;
    other.base_ = nullptr;
  }
  return *this;
}

void BaseLock::release() {
  if (!base_) return;
  BaseLocks& locks = base_->locks;
  locks.file.unlock(range_.offset, range_.length);
  for (auto it = locks.held.begin(); it != locks.held.end(); ++it)
    if (it->offset == range_.offset && it->length == range_.length) {
      locks.held.erase(it);
      break;
    }
  base_ = nullptr;
}

Outcome AreaRunLock::hold(Base& base, int area) {
  if (!held_.empty() && std::chrono::steady_clock::now() - since_ >= turn_) release();
  for (const Held& h : held_)
    if (h.area == area) return Done{};
  while (!held_.empty() && held_.back().area > area) held_.pop_back();
  Result<BaseLock> taken = lockArea(base, area);
  if (!taken) return taken.refusal();
  if (held_.empty()) since_ = std::chrono::steady_clock::now();
  held_.push_back({area, std::move(taken).value()});
  return Done{};
}

void AreaRunLock::release() {
  while (!held_.empty()) held_.pop_back();
}

std::string lockFileName(const Base& base) { return baseFile(base, "BaseLock.Vyn"); }

Result<BaseLock> lockArea(Base& base, int area) {
  if (area < 0 || area > INT16_MAX)
    return refusal(Status::noSuchArea, platform::format("%d is not a valid area number", area));
  return takeLock(base, {kFirstAreaByte + area, 1}, platform::format("area %d", area));
}

Result<BaseLock> lockTables(Base& base) { return takeLock(base, {kTablesByte, 1}, "the tables of the base"); }

Result<BaseLock> lockPointers(Base& base) {
  return takeLock(base, {kPointersByte, 1}, "the last-read pointers and the personal-mail journal");
}

Result<BaseLock> lockWholeBase(Base& base) { return takeLock(base, kWholeBaseRange, "the message base"); }

}  // namespace msgbase
