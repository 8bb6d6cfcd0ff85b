/*
 * Pins the exact bytes that mailerConfig, nodelistIndex, nodelistData and readerConfig return,
 * comparing whole strings where it can so that a moved or extra byte fails. The results are
 * checked in memory and no file is written. fullSetup turns on the optional parts, while the
 * leaner configuration starts from defaultPointSetup.
 */
#include "install/point_files.h"

#include <gtest/gtest.h>

namespace install {
namespace {

// A point with every optional line: temporary directory, fake net, password,
// locked port.
PointSetup fullSetup() {
  PointSetup s = defaultPointSetup();
  s.port = 2;
  s.speed = 38400;
  s.lockedPort = true;
  s.dialMode = 'T';
  s.zone = 1, s.net = 2, s.node = 3, s.point = 4;
  s.domain = "x";
  s.userName = "Mario Rossi";
  s.banner = std::string(60, 'b');
  s.systemName = "Rossi's point";
  s.bossPhone = "0123-456789";
  s.sessionPassword = "PASSWORD";
  s.fakeNet = 31000;
  s.tempDir = "C:\\TMP";
  return s;
}

TEST(MailerConfig, EveryLineInOrderWithDosLineEnds) {
  EXPECT_EQ(mailerConfig(fullSetup()),
            "; Configuration file created by SEFRIN\r\n"
            "; Written by the point installer of the vellumor package\r\n"
            "Port 2\r\nBaud 38400\r\nCarrier 80\r\n"
            "LockBaud\r\n"
            "Init ATX1V1Q0E0S0=0|\r\nTerminit ATX1V1Q0E1S0=0|\r\nPrefix ATDT\r\n"
            "PreDial `\r\nPreInit |v``^``\r\n"
            "StatusLog Point.Log\r\nLogLevel 5\r\nGong\r\n"
            "Downloads In\r\n"
            "SwapDir C:\\TMP\r\n"
            "System Rossi's point\r\nSysop Mario Rossi\r\nBanner " + std::string(60, 'b') + "\r\n"
            "Address 1:2/3.4@x\r\n"
            "PrivateNet 31000\r\n"
            "Boss 1:2/3.0@x\r\n"
            "BossPhone 0123-456789\r\n"
            "BossPwd PASSWORD\r\n"
            "Version6\r\nNoZones\r\n"
            "Netfile In\r\nHold Out\r\nReader Vellumor\r\n"
            "Janusbaud 2400\r\nJanusOK /Rel\r\nJanusOK /Arq/V32\r\nJanusOK /V32\r\n"
            "BoxType 2\r\n");
}

TEST(MailerConfig, OptionalLinesAreLeftOutAndTheSpeedIsUnsigned) {
  PointSetup s = defaultPointSetup();
  // 57600 is above 32767, so it shows whether the speed is printed unsigned: as a signed 16-bit
  // number it would read -7936.
  s.speed = 57600;
  const std::string text = mailerConfig(s);
  for (const char* absent : {"LockBaud", "SwapDir", "PrivateNet", "BossPwd"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  EXPECT_NE(text.find("\r\nBaud 57600\r\n"), std::string::npos);
  // An empty phone still gets its line, while an empty password drops the BossPwd line, so
  // Version6 follows BossPhone directly.
  EXPECT_NE(text.find("\r\nAddress 2:0/0.0@fidonet\r\nBoss 2:0/0.0@fidonet\r\nBossPhone \r\nVersion6\r\n"),
            std::string::npos);
}

TEST(Nodelist, TheFixedEntryAndTheBoss) {
  PointSetup s = fullSetup();
  // The length is given because the literal holds zero bytes, at which a plain C string would end.
  // Node comes first here (3, then 2 for the boss), whereas the data record puts net first.
  EXPECT_EQ(nodelistIndex(s), std::string("\x06\x00\xff\xff\x03\x00\x02\x00", 8));

  const std::string data = nodelistData(s);
  ASSERT_EQ(data.size(), 2 * kNodelistRecordSize);
  // Starting from zeros makes the comparison cover the padding and the unset fields too.
  std::string fixed(kNodelistRecordSize, '\0');
  fixed.replace(0, 12, std::string("\xff\xff\x06\x00\x00\x00Sefrin", 12));
  EXPECT_EQ(data.substr(0, kNodelistRecordSize), fixed);

  std::string boss(kNodelistRecordSize, '\0');
  boss.replace(0, 13, std::string("\x02\x00\x03\x00\x01\x00My Boss", 13));
  boss.replace(40, 11, "0123-456789");
  boss.replace(80, 9, "Somewhere");
  boss.replace(110, 8, "PASSWORD");  // eight characters: no terminator
  boss[118] = 1;
  boss[122] = char(128);  // 38400 / 300
  boss[124] = 0x10;
  EXPECT_EQ(data.substr(kNodelistRecordSize), boss);

  // 57600 / 300 = 192 fits the unsigned speed byte; a speed read as signed, -7936, would give 230
  // instead.
  s.speed = 57600;
  s.sessionPassword = "";
  s.net = -1;
  const std::string other = nodelistData(s);
  EXPECT_EQ(uint8_t(other[kNodelistRecordSize + 122]), 192);
  EXPECT_EQ(other.substr(kNodelistRecordSize + 110, 8), std::string(8, '\0'));
  EXPECT_EQ(other.substr(kNodelistRecordSize, 2), "\xff\xff");
}

TEST(ReaderConfig, TheFirstConfigurationOfTheReader) {
  std::string expected(kReaderConfigSize, '\0');
  // Overwrites as many bytes as it puts in, so the record stays 1024 bytes long. Texts with zero
  // bytes are passed as std::string with a length, since a string_view made from a bare literal
  // ends at the first zero.
  auto put = [&](size_t offset, std::string_view bytes) { expected.replace(offset, bytes.size(), bytes); };
  put(0, "edlin <com1: >com1:");
  put(60, "Quicked");
  put(120, "Quicked");
  put(180, "Quicked");
  // Slot 4, the message editor, stays empty: the reader's own editor.
  put(300, "You, %1, on %3 wrote:");
  put(420, "%0>");
  // The screen size is 0 x 0: the reader's screen follows the terminal.
  put(430, std::string("\x01\x01\x01\x00\x00\x00\x00", 7));
  put(437, "less");
  put(501, std::string("\x01\xff\x00\xff\xff\x01\x00", 7));
  put(652, std::string("\x81\x00\x00", 3));
  put(655, std::string("\x00\x0e\x0f\x07\x0c\x03\x02\x0a\x07\x07\x00\x04\x0e\x07\x00\x01\x00\x0a\x07\x03", 20));
  put(675, std::string("\x01\x01", 2));
  put(1021, std::string("\x01\x05\x00", 3));
  EXPECT_EQ(readerConfig(Language::italian), expected);
  // Byte 676 is the one difference between the languages: 1 for Italian, 0 for English.
  expected[676] = 0;
  EXPECT_EQ(readerConfig(Language::english), expected);
}

}  // namespace
}  // namespace install
