#include "exchange/msgid.h"

#include <gtest/gtest.h>

#include <ctime>

#include "exchange/testing/exchange_point.h"
#include "msgbase/base.h"
#include "platform/dos_path.h"
#include "platform/le_bytes.h"
#include "platform/testing/scratch_dir.h"

namespace exchange {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;

std::string serialBytes(uint32_t serial) {
  std::string bytes(4, '\0');
  platform::storeU32(reinterpret_cast<uint8_t*>(bytes.data()), serial);
  return bytes;
}

// Serials only grow: one reserved by an earlier run is never given again, and
// a reservation file near the top of the range (a damaged one, say) gives no
// serials rather than starting again from small ones.
TEST(MsgIdSerialsTest, NeverGiveASerialTwice) {
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  testing::makePoint(base);
  const std::string file = platform::hostPath(msgbase::baseFile(base, "MsgIdNo.Vyn"));

  const uint32_t ahead = uint32_t(std::time(nullptr)) + 100000;
  writeHostFile(file, serialBytes(ahead));
  MsgIdSerials first(base);
  EXPECT_EQ(first.next(), ahead);
  EXPECT_EQ(first.next(), ahead + 1);
  MsgIdSerials second(base);  // another run while the first holds its block
  EXPECT_GT(second.next(), ahead + 1);

  writeHostFile(file, serialBytes(0xFFFFFF00u));
  MsgIdSerials usedUp(base);
  EXPECT_EQ(usedUp.next(), 0u);
  EXPECT_EQ(usedUp.next(), 0u);
  EXPECT_EQ(readHostFile(file), serialBytes(0xFFFFFF00u));
}

}  // namespace
}  // namespace exchange
