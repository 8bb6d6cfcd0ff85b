/*
 * Checks the node configuration at two levels. The first tests run the decoder and encoder on byte
 * arrays in memory, proving the round trip and the field offsets. The later ones go through
 * saveNodeConfig and openBase with real files in a scratch directory, covering creation, update in
 * place, a short file, and the exit code and message when files are missing.
 */
#include "msgbase/node_config.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using platform::testing::writeHostFile;
using testing::sampleNodeConfig;
using testing::writeSampleBase;

// The fixed seed makes a failure repeatable; each byte is the low eight bits of one draw.
std::array<uint8_t, kNodeConfigSize> randomRecord(unsigned seed) {
  std::mt19937 random(seed);
  std::array<uint8_t, kNodeConfigSize> bytes;
  for (auto& b : bytes) b = uint8_t(random());
  return bytes;
}

TEST(NodeConfig, EveryByteSurvivesDecodeAndEncode) {
  // Random bytes: unterminated texts, tails after terminators, reserved bytes.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    auto bytes = randomRecord(seed);
    NodeConfig config;
    decodeNodeConfig(bytes.data(), config);
    // Starts zeroed, so a byte the encoder skips shows up as a mismatch wherever the random one is
    // not zero.
    std::array<uint8_t, kNodeConfigSize> again{};
    encodeNodeConfig(config, again.data());
    ASSERT_EQ(bytes, again) << "seed " << seed;
  }
}

TEST(NodeConfig, FieldsSitAtTheirOffsets) {
  std::array<uint8_t, kNodeConfigSize> bytes{};
  auto put = [&](size_t at, std::string_view text) { std::copy(text.begin(), text.end(), bytes.begin() + at); };
  // Low byte first: 0x4C + 0x01 * 256 = 332.
  bytes[28 + 2] = 0x4C;  // aka 1 net 332
  bytes[28 + 3] = 0x01;
  put(28 + 8, "fidonet");
  bytes[280] = 0xFE;  // fakeNet -2
  bytes[281] = 0xFF;
  put(282, "POINT.LOG");
  bytes[346] = 0xFF;  // logLevel -1
  bytes[347] = 1;
  put(348, "MSG\\");
  // Only the high byte of the count at 412 is set: 0x10 * 256 = 4096.
  bytes[413] = 0x10;  // areaCount 4096
  put(414 + 2 * 35, "Anna Verdi");
  put(1070, "nineteen characters");  // 19 characters, terminator inside the field
  put(1090, "RECEIPT.TXT");
  // The third int16 of gatewayIn: 1196 + 2 * 2 = 1200.
  bytes[1200] = 7;  // gatewayIn node
  put(1253, "-x");
  // A 20-byte domain without terminator is read as 20 characters, no more.
  put(9 * 28 + 8, "ABCDEFGHIJKLMNOPQRST");

  NodeConfig c;
  decodeNodeConfig(bytes.data(), c);
  EXPECT_EQ(c.akas[1].address.net, 332);
  EXPECT_EQ(c.akas[1].domain.str(), "fidonet");
  EXPECT_EQ(c.fakeNet, -2);
  EXPECT_EQ(c.logFile.str(), "POINT.LOG");
  EXPECT_EQ(c.logLevel, -1);
  EXPECT_EQ(c.logStyle, 1);
  EXPECT_EQ(c.baseDir.str(), "MSG\\");
  EXPECT_EQ(c.areaCount, 4096);
  EXPECT_EQ(c.users[2].str(), "Anna Verdi");
  EXPECT_EQ(c.tearline.str(), "nineteen characters");
  EXPECT_EQ(c.receiptFile.str(), "RECEIPT.TXT");
  EXPECT_EQ(c.gatewayIn[2], 7);
  EXPECT_EQ(c.auxArgs.str(), "-x");
  // This domain fills bytes 260 to 279, right up to fakeNet at 280, so reading on past the field
  // would pick up its 0xFE.
  EXPECT_EQ(c.akas[9].domain.str(), "ABCDEFGHIJKLMNOPQRST");

  // An address entry with net and node 0 is unused whatever else it holds.
  EXPECT_TRUE(c.akas[1].inUse());
  AddressEntry zoneOnly;
  zoneOnly.address = {2, 0, 0, 5};
  zoneOnly.domain.assign("x");
  EXPECT_FALSE(zoneOnly.inUse());
}

TEST(NodeConfig, SaveUpdatesWithoutTruncatingAndCreatesExactly) {
  ScratchDir scratch;
  testing::CapturedStream out;
  Base base;
  base.out = out.stream();
  base.node = sampleNodeConfig(64);

  saveNodeConfig(base, false);
  EXPECT_EQ(out.text(), "Writing NodeInfo.Cfg...\n");
  EXPECT_EQ(readHostFile("NodeInfo.Cfg").size(), kNodeConfigSize);

  // A longer file full of other bytes shows both halves of an update: the record is replaced and
  // the four bytes behind it stay.
  writeHostFile("NodeInfo.Cfg", std::string(kNodeConfigSize, 'x') + "TAIL");
  base.node.tearline.assign("new tearline");
  saveNodeConfig(base, true);
  std::string saved = readHostFile("NodeInfo.Cfg");
  ASSERT_EQ(saved.size(), kNodeConfigSize + 4);
  EXPECT_EQ(saved.substr(kNodeConfigSize), "TAIL");
  Base reread;
  openBase(reread, kNodeConfigOnly);
  EXPECT_EQ(reread.node, base.node);
}

TEST(NodeConfig, ShortFileLoadsWhatItHas) {
  ScratchDir scratch;
  std::array<uint8_t, kNodeConfigSize> bytes;
  encodeNodeConfig(sampleNodeConfig(256), bytes.data());
  // 420 bytes reach past areaCount at 412 and six bytes into the first user at 414, which leaves
  // "Mario " and nothing for the second user at 449.
  writeHostFile("NodeInfo.Cfg", std::string(bytes.begin(), bytes.begin() + 420));
  Base base;
  openBase(base, kNodeConfigOnly);
  EXPECT_EQ(base.node.areaCount, 256);
  EXPECT_EQ(base.node.baseDir.str(), "MSG\\");
  EXPECT_EQ(base.node.users[0].str(), "Mario ");  // cut where the file ends
  EXPECT_TRUE(base.node.users[1].empty());
}

// The failures of openBase end a real process with exit code 2 and the texts.
TEST(OpenBaseDeathTest, MissingFilesEndWithCodeTwo) {
  // In this style the child process runs the test again from its start, so it builds its own
  // scratch directory before reaching the exit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDir scratch;
  auto open = [] {
    Base base;
    // std::exit turns the value from runProgram into the process exit code, which EXPECT_EXIT then
    // compares with 2.
    std::exit(platform::runProgram([&] {
      openBase(base, kWholeBase);
      return 0;
    }));
  };
  // This must come before any file is written, since it relies on the scratch directory having no
  // NodeInfo.Cfg.
  EXPECT_EXIT(open(), ::testing::ExitedWithCode(2),
              "^I cannot find NODEINFO\\.CFG file; please run QUORVEX SET \\.\\.\\.\\.\a\n$");

  // Here the configuration loads, but its base directory is an existing empty one, so opening gets
  // past the first check and stops at Origins.Vyn.
  writeSampleBase(sampleNodeConfig(64), {});
  platform::testing::makeHostDir("empty");
  NodeConfig elsewhere = sampleNodeConfig(64);
  elsewhere.baseDir.assign("EMPTY\\");
  std::array<uint8_t, kNodeConfigSize> bytes;
  encodeNodeConfig(elsewhere, bytes.data());
  writeHostFile("NodeInfo.Cfg", std::string(bytes.begin(), bytes.end()));
  EXPECT_EXIT(open(), ::testing::ExitedWithCode(2),
              "^I cannot locate the Quorvex files; please check for EMPTY\\\\Origins\\.Vyn\a\n$");
}

}  // namespace
}  // namespace msgbase
