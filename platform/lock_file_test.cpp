/*
 * Checks byte-range locking through separate opens of one lock file: two opens in one thread, two
 * opens in two threads, and opens in a parent and a forked child. Each test creates a ScratchDir
 * before it opens the file by a relative name.
 */
#include "platform/lock_file.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::readHostFile;
using testing::ScratchDir;

TEST(LockFile, RangesExcludeOtherOpensAndLeaveTheFileEmpty) {
  ScratchDir scratch;
  LockFile first = LockFile::open("BASE.LCK");
  LockFile second = LockFile::open("base.lck");
  ASSERT_TRUE(first.isOpen());
  ASSERT_TRUE(second.isOpen());

  ASSERT_TRUE(first.lock(16, 1, 0ms));
  EXPECT_FALSE(second.lock(16, 1, 20ms));  // the same byte, another open
  EXPECT_TRUE(second.lock(17, 1, 0ms));    // a byte beside it
  EXPECT_FALSE(second.lock(0, 0, 0ms));    // the whole file covers the held byte
  first.unlock(16, 1);
  // This succeeds while second still holds byte 17: a handle's own lock does not stand in the way
  // of a wider one.
  EXPECT_TRUE(second.lock(0, 0, 0ms));
  EXPECT_FALSE(first.lock(100000, 1, 0ms));  // far beyond the end, still covered
  EXPECT_EQ(readHostFile("BASE.LCK"), "");
}

TEST(LockFile, AWaitEndsWhenTheHolderLetsGo) {
  ScratchDir scratch;
  LockFile holder = LockFile::open("BASE.LCK");
  LockFile waiter = LockFile::open("BASE.LCK");
  ASSERT_TRUE(holder.lock(3, 1, 0ms));
  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    holder.unlock(3, 1);
  });
  // The 5000 ms are an upper limit; the other thread unlocks after about 100 ms.
  EXPECT_TRUE(waiter.lock(3, 1, 5000ms));
  release.join();
}

TEST(LockFile, AKilledHolderLeavesNothingLocked) {
  ScratchDir scratch;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    // The child opens the file after the fork, so its lock belongs to an open that the parent does
    // not share.
    LockFile held = LockFile::open("BASE.LCK");
    char byte = held.lock(0, 0, 0ms) ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child has tried its lock, so the parent's attempt cannot come first.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  LockFile mine = LockFile::open("BASE.LCK");
  EXPECT_FALSE(mine.lock(5, 1, 0ms));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(mine.lock(5, 1, 1000ms));
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace platform
