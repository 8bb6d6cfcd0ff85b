/*
 * Stores messages in a sample base, reads them back with fetchMessage and compares the addresses,
 * names, text and index fields that come out. Area 0 serves as netmail, area 1 as echomail and
 * area 3 as a local area, so each way of working out addresses has its own test. Most messages go
 * in through appendTestMessage; netmail then has its header patched on disk, and one record is
 * built byte by byte. The last test checks that each refusal ends the program with its own
 * message.
 */
#include "msgbase/message_fetch.h"

#include <gtest/gtest.h>

#include <functional>

#include "msgbase/message_index.h"
#include "msgbase/testing/program_exit_of.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_path.h"
#include "platform/le_bytes.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::hostPath;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::programExitOf;
using testing::appendTestMessage;
using testing::TestMessage;

// The "@" stays when the domain is empty, so an expected "2:332/100.0@" also checks that no domain
// was filled in.
std::string describe(const AddressEntry& entry) { return formatAddress(entry.address) + "@" + entry.domain.str(); }

class MessageFetchTest : public testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    // The gateway's node 999 differs from the main address 2:332/100.7, so a sender taken from the
    // gateway can't be mistaken for the fallback.
    base.node.gatewayIn = {2, 332, 999};
  }

  // Appends a message and sets the net and node fields of its header.
  int appendNetmail(const TestMessage& message, int16_t origNet, int16_t origNode, int16_t destNet,
                    int16_t destNode) {
    appendTestMessage(base, 0, message);
    // The appended message is the last one, so its number is the count less one.
    int number = messageCountOf(base, 0) - 1;
    std::string path = hostPath(textFileName(base, 0));
    std::string file = readHostFile(path);
    // This points into the buffer of `file`, which must keep its size until it is written back.
    auto* header = reinterpret_cast<uint8_t*>(file.data()) + readIndexRecord(base, 0, number).textOffset;
    // The header holds both nodes before both nets, unlike the order of the parameters.
    platform::storeI16(header + 2, origNode);
    platform::storeI16(header + 4, destNode);
    platform::storeI16(header + 6, origNet);
    platform::storeI16(header + 8, destNet);
    writeHostFile(path, file);
    return number;
  }

};

// Without a readable address in the last "(" the sender stays the station's main address,
// recognisable by its domain "fidonet". An address without a colon, "(332/5)", comes back with 332
// as its zone and net 0.
TEST_F(MessageFetchTest, EchomailSenderComesFromTheLastParenthesis) {
  struct Case {
    std::string text, from, gateway;
  } cases[] = {
      {"Ciao\r * Origin: Casa (2:332/100.7@testnet)\r", "2:332/100.7@testnet", ""},
      {"Ciao\r * Origin: Casa (2:332/100)\r", "2:332/100.0@", ""},
      {"Ciao\r * Origin: Casa (Roma) (2:332/200.3)\r", "2:332/200.3@", ""},
      // A point after the ")" belongs to the lines that follow, not to the address.
      {"Ciao\r * Origin: Casa (2:332/100)\rSEEN-BY: 332/100 101\r\x01PATH: 332/1.5\r", "2:332/100.0@", ""},
      {"Ciao\r * Origin: Casa (332/5)\r", "332:0/5.0@", ""},
      {"Ciao\r * Origin: Mario (mario.rossi@example.it)\r", "2:332/999.0@UUCP", "mario.rossi@example.it"},
      {"Ciao, no origin at all\r", "2:332/100.7@fidonet", ""},
      {"Ciao (nothing to read)\r", "2:332/100.7@fidonet", ""},
  };
  for (const Case& c : cases) {
    TestMessage message;
    message.text = c.text;
    appendTestMessage(base, 1, message);
    // The cases pile up in one area, so the message just added has a new number each time.
    FetchedMessage f = fetchMessage(base, 1, messageCountOf(base, 1) - 1);
    EXPECT_EQ(describe(f.fromAddress), c.from) << c.text;
    EXPECT_EQ(f.fromGateway, c.gateway) << c.text;
    EXPECT_EQ(describe(f.toAddress), "2:332/100.7@fidonet") << c.text;
    EXPECT_EQ(f.text, c.text);
  }
}

// Every case has 332/100 and 123/4 in its header, so differing zones, points and names come from
// the text alone. In "INTL line naming one address" the addressee gets zone 1 and the sender the
// area's zone 2; reading past the line end would give the 3 of "3 mele". Likewise the "(" after
// the "\r" in "from the gateway without a name" is not reached, and the name stays "UUCP".
TEST_F(MessageFetchTest, NetmailAddressesAndGatewayLines) {
  struct Case {
    const char* name;
    std::string from, to, text;
    std::string fromAddress, toAddress;
    std::string fromName, toName, fromGateway, toGateway;
  } cases[] = {
      {"zones of the area", "Mario", "Luca", "\x01TOPT 5\r\x01" "FMPT 7\rCiao\r", "2:332/100.7@", "2:123/4.5@",
       "Mario", "Luca", "", ""},
      {"zones of the INTL line", "Mario", "Luca", "\x01INTL 2:123/4 1:332/100\rCiao\r", "1:332/100.0@",
       "2:123/4.0@", "Mario", "Luca", "", ""},
      {"INTL line naming one address", "Mario", "Luca", "\x01INTL 1:123/4\r3 mele\r", "2:332/100.0@",
       "1:123/4.0@", "Mario", "Luca", "", ""},
      {"from the gateway with a name", "UUCP", "Luca", "From: mario@example.it (Mario Bianchi)\rCiao\r",
       "2:332/100.0@", "2:123/4.0@", "Mario Bianchi", "Luca", "mario@example.it", ""},
      {"from the gateway without a name", "UUCP", "Luca", "From: mario@example.it\r(not this line)\r",
       "2:332/100.0@", "2:123/4.0@", "UUCP", "Luca", "mario@example.it", ""},
      {"to the gateway in any case", "Mario", "uucp", "To: luca@example.it  (Luca Bianchi)\r\n\rCiao\r",
       "2:332/100.0@", "2:123/4.0@", "Mario", "Luca Bianchi", "", "luca@example.it"},
      {"gateway name without its line", "UUCP", "Luca", "Ciao\r", "2:332/100.0@", "2:123/4.0@", "UUCP", "Luca",
       "", ""},
  };
  for (const Case& c : cases) {
    TestMessage message;
    message.from = c.from;
    message.to = c.to;
    message.text = c.text;
    FetchedMessage f = fetchMessage(base, 0, appendNetmail(message, 332, 100, 123, 4));
    EXPECT_EQ(describe(f.fromAddress), c.fromAddress) << c.name;
    EXPECT_EQ(describe(f.toAddress), c.toAddress) << c.name;
    EXPECT_EQ(f.fromName, c.fromName) << c.name;
    EXPECT_EQ(f.toName, c.toName) << c.name;
    EXPECT_EQ(f.fromGateway, c.fromGateway) << c.name;
    EXPECT_EQ(f.toGateway, c.toGateway) << c.name;
  }
}

TEST_F(MessageFetchTest, LocalAreasGiveTheMainAddressBothWays) {
  appendTestMessage(base, 3, {});
  FetchedMessage f = fetchMessage(base, 3, 0);
  EXPECT_EQ(describe(f.fromAddress), "2:332/100.7@fidonet");
  EXPECT_EQ(describe(f.toAddress), "2:332/100.7@fidonet");
}

TEST_F(MessageFetchTest, HeaderTextsAtTheirLimitsAndIndexFieldsComeBack) {
  // A plain-text record: a 20-character date, a 40-character addressee (cut to
  // 36, its rest skipped) and the other texts still in their places.
  std::string record(kMessageHeaderSize, '\0');
  MessageHeader header;
  header.method = kMethodPlain;
  header.attributes = kAttrPrivate | kAttrLocal;
  header.store(reinterpret_cast<uint8_t*>(record.data()));
  // The date fills its 20 characters exactly, so its closing zero lies just beyond them and must
  // be stepped over, or the addressee would read as empty. Of the 40 "T" the first 36 are kept,
  // and the other four go with their zero.
  record += std::string("Mon 07 Mar 94  14:03") + '\0' + std::string(40, 'T') + '\0' + "Mario" + '\0' + "Prova" +
            '\0' + "Testo\r" + '\0' + std::string(2, '\0');
  writeHostFile("msg/MPKT0001.VYN", record);
  // textOffset stays 0, where the only record starts. The index written below is 10 bytes long,
  // which makes one message, number 0.
  IndexRecord index;
  index.replyTo = 3;
  index.nextReply = 9;
  index.status = kStatusStored | kStatusReceived;
  std::string indexBytes(kIndexRecordSize, '\0');
  index.store(reinterpret_cast<uint8_t*>(indexBytes.data()));
  writeHostFile("msg/MPTR0001.VYN", indexBytes);

  FetchedMessage f = fetchMessage(base, 1, 0);
  EXPECT_EQ(f.date, "Mon 07 Mar 94  14:03");
  EXPECT_EQ(f.toName, std::string(36, 'T'));
  EXPECT_EQ(f.fromName, "Mario");
  EXPECT_EQ(f.subject, "Prova");
  EXPECT_EQ(f.text, "Testo\r");
  // The attributes come from the record's header, the status from the index.
  EXPECT_EQ(f.attributes, kAttrPrivate | kAttrLocal);
  EXPECT_EQ(f.status, kStatusStored | kStatusReceived);
  EXPECT_EQ(f.replyTo, 3);
  EXPECT_EQ(f.nextReply, 9);
}

// Area 3 with message -1 reports the files and not the number, because the files are opened before
// the number is looked at. Area 1 holds one message, so number 1 is the first beyond the count.
// Method 7 is neither plain (2) nor packed (10).
TEST_F(MessageFetchTest, FailuresEndTheProgram) {
  appendTestMessage(base, 1, {});
  TestMessage unknown;
  unknown.method = 7;
  appendTestMessage(base, 2, unknown);
  struct Case {
    int area, message;
    std::string error;
  } cases[] = {
      {64, 0, "64 is not a valid area number\a\n"},
      {5, 0, "5 is not a valid area number\a\n"},
      {3, 0, "Quorvex corrupted!\a\n"},  // no files
      {3, -1, "Quorvex corrupted!\a\n"},
      {1, -1, "the message doesn't exist!\a\n"},
      {1, 1, "I can't find the message\a\n"},
      {2, 0, "unknown compression method\a\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(programExitOf([&] { fetchMessage(base, c.area, c.message); }), std::make_pair(1, c.error))
        << c.area << "/" << c.message;
}

}  // namespace
}  // namespace msgbase
