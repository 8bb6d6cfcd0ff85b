/*
 * Checks the packet code by writing packets, reading them back and comparing, and by damaging or
 * cutting the bytes at known offsets. sampleHeader and sampleMessage give the values, samplePacket
 * joins them into a whole packet in a string, and asBytes passes a view of that string to a memory
 * reader. Nothing copies the bytes as a whole, so a test keeps its string alive as long as the
 * reader.
 */
#include "exchange/packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/le_bytes.h"

namespace exchange {
namespace {

PacketHeader sampleHeader() {
  PacketHeader h;
  h.orig = {2, 332, 100, 7};
  h.dest = {2, 332, 100, 0};
  h.year = 2026;
  h.month = 11;
  h.day = 20;
  h.hour = 6;
  h.minute = 25;
  h.second = 59;
  h.baud = 0;
  // The two bytes differ, so mixing up offsets 24 and 42 would show.
  h.productCode = 0x12FE;
  h.revisionMajor = 1;
  h.revisionMinor = 3;
  // All eight bytes are used, so no zero ends the password within its field.
  h.password = "Secret12";
  // Encoding ignores this field; it is set so that the header read back compares equal.
  h.capabilityWord = kCapabilityType2Plus;
  h.productData = {1, 2, 3, 4};
  return h;
}

std::vector<uint8_t> headerBytes(const PacketHeader& h, HeaderStyle style) {
  std::vector<uint8_t> bytes(kPacketHeaderSize);
  encodePacketHeader(h, style, bytes.data());
  return bytes;
}

TEST(PacketHeader, BothStylesCarryEveryFieldAndTheFourDimensionalOrigin) {
  struct Case {
    HeaderStyle style;
    int16_t origNetField;  // what offset 20 holds
    int16_t auxNetField;   // what offset 38 holds
  };
  // The net is stored differently in the two styles, yet both must decode to net 332, point 7.
  for (Case c : {Case{HeaderStyle::auxNet, -1, 332}, Case{HeaderStyle::origPoint, 332, 0}}) {
    PacketHeader h = sampleHeader();
    std::vector<uint8_t> bytes = headerBytes(h, c.style);
    EXPECT_EQ(platform::loadI16(&bytes[20]), c.origNetField);
    EXPECT_EQ(platform::loadI16(&bytes[38]), c.auxNetField);
    EXPECT_EQ(platform::loadU16(&bytes[40]), 0x0100);  // the byte-swapped capability copy
    EXPECT_EQ(platform::loadU16(&bytes[44]), 0x0001);
    EXPECT_EQ(platform::loadI16(&bytes[50]), 7);
    EXPECT_EQ(std::string(bytes.begin() + 26, bytes.begin() + 34), "Secret12");  // 8 bytes, no zero
    PacketHeader back;
    ASSERT_EQ(decodePacketHeader(bytes, back), PacketError::none);
    EXPECT_EQ(back, h);
  }
}

TEST(PacketHeader, ReadsHeadersWithoutAValidCapabilityWordAsPlainType2) {
  PacketHeader h = sampleHeader();
  struct Case {
    const char* name;
    uint16_t capability, copy;
  };
  // In the first case the words agree, as zero swaps to zero, but bit 0 is clear. In the others
  // the copy swaps to 0x0100 and 0x0002, neither of which is 1.
  for (Case c : {Case{"no capability word", 0, 0}, Case{"copy not swapped", 1, 1}, Case{"copy differs", 1, 0x0200}}) {
    // The origPoint style keeps the real net at offset 20; in the other the net would stay -1 once
    // the points are ignored.
    std::vector<uint8_t> bytes = headerBytes(h, HeaderStyle::origPoint);
    platform::storeU16(&bytes[44], c.capability);
    platform::storeU16(&bytes[40], c.copy);
    PacketHeader back;
    ASSERT_EQ(decodePacketHeader(bytes, back), PacketError::none) << c.name;
    // Zones from 34/36 still count, the points do not.
    EXPECT_EQ(back.orig, (msgbase::NetAddress{2, 332, 100, 0})) << c.name;
    EXPECT_EQ(back.dest, (msgbase::NetAddress{2, 332, 100, 0})) << c.name;
  }
}

TEST(PacketHeader, RefusesOtherPacketTypesAndShortHeaders) {
  std::vector<uint8_t> bytes = headerBytes(sampleHeader(), HeaderStyle::auxNet);
  PacketHeader back;
  EXPECT_EQ(decodePacketHeader(std::span(bytes).first(57), back), PacketError::truncated);
  platform::storeU16(&bytes[18], 3);
  EXPECT_EQ(decodePacketHeader(bytes, back), PacketError::notType2);
}

TEST(PacketHeader, ShortPasswordIsZeroPaddedAndLongOneCutToEight) {
  PacketHeader h = sampleHeader();
  // The empty password leaves eight zeros, which read back as empty.
  for (auto [given, stored] : {std::pair{"abc", "abc"}, std::pair{"0123456789", "01234567"}, std::pair{"", ""}}) {
    h.password = given;
    PacketHeader back;
    decodePacketHeader(headerBytes(h, HeaderStyle::auxNet), back);
    EXPECT_EQ(back.password, stored);
  }
}

PackedMessage sampleMessage(std::string text) {
  PackedMessage m;
  m.origNode = 100;
  m.destNode = 100;
  m.origNet = 332;
  m.destNet = 332;
  m.attributes = 0x0001;
  m.cost = 7;
  // Nineteen characters, the most the date field holds beside its zero.
  m.dateTime = "20 Dec 26  06:25:59";
  m.toName = "Mario Rossi";
  m.fromName = "Luca Bianchi";
  m.subject = "Prova";
  m.text = std::move(text);
  return m;
}

std::string samplePacket(const std::vector<PackedMessage>& messages) {
  // Sized first, as the encoder writes its 58 bytes in place; the records are then appended behind
  // them.
  std::string bytes(kPacketHeaderSize, '\0');
  encodePacketHeader(sampleHeader(), HeaderStyle::auxNet, reinterpret_cast<uint8_t*>(bytes.data()));
  for (const PackedMessage& m : messages) appendPackedMessage(m, bytes);
  appendPacketEnd(bytes);
  return bytes;
}

std::span<const uint8_t> asBytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(PacketReader, ReadsBackEveryMessageFieldInOrder) {
  std::vector<PackedMessage> messages = {sampleMessage("AREA:TEST\r\x01MSGID: 2:332/100.7 1\rCiao\r"),
                                         sampleMessage(std::string(200000, 'x'))};
  // The top bit shows that attributes travel as unsigned and are not masked at this level.
  messages[1].attributes = 0x8000;
  messages[1].subject = std::string(71, 's');
  std::string bytes = samplePacket(messages);
  PacketReader reader = memoryPacketReader(asBytes(bytes));
  PacketHeader header;
  ASSERT_TRUE(reader.readHeader(header));
  EXPECT_EQ(header, sampleHeader());
  PackedMessage m;
  for (const PackedMessage& expected : messages) {
    ASSERT_TRUE(reader.next(m));
    EXPECT_EQ(m, expected);
  }
  EXPECT_FALSE(reader.next(m));
  EXPECT_EQ(reader.error(), PacketError::none);
  // The closing zeros count too, so the offset reaches the packet's full length.
  EXPECT_EQ(reader.offset(), bytes.size());
}

TEST(PacketWriter, CutsFieldsToTheirLimitsAndDropsZeroBytes) {
  // The length is given because a plain literal would end at its zero byte.
  PackedMessage m = sampleMessage(std::string("a\0b", 3));
  m.toName = std::string(40, 't');
  m.subject = std::string(80, 's');
  m.dateTime = std::string(25, 'd');
  std::string bytes = samplePacket({m});
  PacketReader reader = memoryPacketReader(asBytes(bytes));
  PacketHeader header;
  PackedMessage back;
  ASSERT_TRUE(reader.readHeader(header));
  ASSERT_TRUE(reader.next(back));
  EXPECT_EQ(back.toName, std::string(35, 't'));
  EXPECT_EQ(back.subject, std::string(71, 's'));
  EXPECT_EQ(back.dateTime, std::string(19, 'd'));
  EXPECT_EQ(back.text, "ab");
}

TEST(PacketReader, DamagedRecordsAreReportedNotRead) {
  std::string good = samplePacket({sampleMessage("Ciao\r")});
  const size_t first = kPacketHeaderSize;
  struct Case {
    const char* name;
    std::string bytes;
    PacketError error;
  };
  std::string badType = good;
  // This is the low byte of the little-endian type word, so the record now starts with type 3.
  badType[first] = 3;
  // The addressee starts at offset 34 of the record. The 36 characters go in there, one over the
  // limit, so reading stops before the original name.
  std::string longName = good.substr(0, first + 34) + std::string(36, 'n') + '\0' + good.substr(first + 34);
  std::vector<Case> cases = {
      {"message type 3", badType, PacketError::badMessageType},
      {"addressee of 36 characters", longName, PacketError::fieldTooLong},
  };
  for (const Case& c : cases) {
    PacketReader reader = memoryPacketReader(asBytes(c.bytes));
    PacketHeader header;
    PackedMessage m;
    ASSERT_TRUE(reader.readHeader(header)) << c.name;
    EXPECT_FALSE(reader.next(m)) << c.name;
    EXPECT_EQ(reader.error(), c.error) << c.name;
  }
}

// Every prefix of a packet reads without a crash: the complete messages before
// the cut come out whole and the cut itself is reported as truncation.
TEST(PacketReader, TruncationAtEveryByteIsReportedAndNeverCrashes) {
  std::vector<PackedMessage> messages = {sampleMessage("AREA:TEST\rCiao a tutti\r"), sampleMessage("Due\r")};
  std::string bytes = samplePacket(messages);
  std::vector<size_t> ends;  // where each message record ends
  {
    // The header bytes stay zero, since only the lengths matter here.
    std::string prefix(kPacketHeaderSize, '\0');
    for (const PackedMessage& m : messages) {
      appendPackedMessage(m, prefix);
      ends.push_back(prefix.size());
    }
  }
  // Stops one short of the whole packet: the longest prefix still lacks the second closing zero.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    std::string prefix = bytes.substr(0, cut);
    PacketReader reader = memoryPacketReader(asBytes(prefix));
    PacketHeader header;
    if (!reader.readHeader(header)) {
      EXPECT_LT(cut, kPacketHeaderSize);
      EXPECT_EQ(reader.error(), PacketError::truncated);
      continue;
    }
    size_t whole = 0;
    PackedMessage m;
    while (reader.next(m)) {
      EXPECT_EQ(m, messages[whole]) << "cut at " << cut;
      ++whole;
    }
    EXPECT_EQ(reader.error(), PacketError::truncated) << "cut at " << cut;
    // A cut right at a record's end still yields that record; the missing type word after it is
    // then the truncation. With the cut at 58 no message is whole.
    size_t expectedWhole = size_t(std::count_if(ends.begin(), ends.end(), [&](size_t end) { return end <= cut; }));
    EXPECT_EQ(whole, expectedWhole) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace exchange
