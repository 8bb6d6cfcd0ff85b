// End to end with a real boss: crashmail tosses what our export wrote, and
// what crashmail sends the point (written with crashwrite) is tossed by us.
// Each test runs crashmail in its own scratch directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exchange/export.h"
#include "exchange/testing/child_run.h"
#include "exchange/testing/exchange_point.h"
#include "exchange/import.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_writer.h"
#include "platform/le_bytes.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
namespace fs = std::filesystem;

// Keeps only the child's exit code. The qualified call reaches the helper of the same name, which
// this function hides; unqualified, it would call itself.
int runIn(const std::string& directory, const std::vector<std::string>& words, const std::string& log) {
  return exchange::testing::runIn(directory, words, log).exitCode;
}

// A stored message of crashmail's *.MSG areas.
struct MsgFile {
  std::string from, to, subject, date, text;
  int16_t origNet = 0, origNode = 0, destNet = 0, destNode = 0;
};

// Picks the fields from fixed offsets of the 190-byte header. The address words are little-endian
// and do not pair up: destination node, origin node, then after a skipped word at 170 origin net
// and destination net.
MsgFile readMsgFile(const std::string& path) {
  std::string bytes = readHostFile(path);
  // Ends at the first NUL or at the field's size, so a name that fills its 36 bytes does not run
  // into the next field.
  auto field = [&](size_t at, size_t size) { return std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, size)); };
  auto word = [&](size_t at) { return platform::loadI16(reinterpret_cast<const uint8_t*>(bytes.data()) + at); };
  MsgFile m;
  m.from = field(0, 36);
  m.to = field(36, 36);
  m.subject = field(72, 72);
  m.date = field(144, 20);
  m.destNode = word(166);
  m.origNode = word(168);
  m.origNet = word(172);
  m.destNet = word(174);
  // The text runs to its NUL: one at 250 gives 60 bytes. With no NUL the length is still huge and
  // substr stops at the end of the file.
  m.text = bytes.substr(190, bytes.find('\0', 190) - 190);
  return m;
}

// Sets up our point and the directory of a boss system side by side. Each test calls writePrefs
// before its first crashmail run, because the packer differs between them. The scratch directory
// is declared first, so it outlives the other members.
class CrashmailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves SetUp at once, and the test body does not run.
    if (!fs::exists("/usr/bin/crashmail") || !fs::exists("/usr/bin/crashwrite"))
      GTEST_SKIP() << "crashmail is not installed (scripts/deps.sh installs it)";
    makePoint(base, {.packer = "ZIP"});
    // Absolute, so that paths built from it hold whatever directory a child process runs in.
    boss = fs::absolute("boss").string();
  }
  void writePrefs(const std::string& packer) {
    // The packet password in another case than the point's.
    makeCrashmailSystem(boss, "2:332/100.0", "2:332/100.7", packer, "secret99");
  }
  // Puts the settings file before the caller's words: {"TOSS"} runs "crashmail SETTINGS
  // <boss>/prefs TOSS".
  int crashmail(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"/usr/bin/crashmail", "SETTINGS", boss + "/prefs"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runIn(boss, words, boss + "/run.log");
  }
  // Leaves out 1.msg, where *.MSG areas by convention keep a high-water mark, so that the size of
  // the result is the number of messages.
  std::vector<std::string> messagesIn(const std::string& area) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(boss + "/msg/" + area))
      if (e.path().extension() == ".msg" && e.path().filename() != "1.msg") files.push_back(e.path().string());
    // Directory order is unspecified. The sort is by text, so "10.msg" would come before "2.msg".
    std::sort(files.begin(), files.end());
    return files;
  }

  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream out;
  msgbase::Base base;
  std::string boss;
};

// Posts one echomail and one netmail, exports them, hands the packet to the boss's inbound and
// compares what crashmail stored with what our base holds.
TEST_F(CrashmailTest, OurEchomailAndNetmailTossedByCrashmailKeepEveryByte) {
  writePrefs("");
  makePoint(base, {});  // raw packets this time
  base.out = out.stream();
  // The high bytes are accented letters and block characters of code page 437; a conversion
  // anywhere on the way would change them and fail the comparison.
  const std::string body = "Ciao a tutti, citt\x85 e perch\x82.\nSeconda riga \xB0\xDB\n";
  postAtPoint(base, 1, body, "Prova di andata");
  postAtPoint(base, 0, body, "Netmail per il boss", "Boss Sysop", kBoss);
  ASSERT_EQ(exportMail(base, {}).messages, 2);
  // The name is the boss's net and node in hex: 332 is 014c and 100 is 0064. The copy gets the
  // .pkt extension of an inbound packet.
  fs::copy_file("out/014c0064.out", boss + "/in/0badcafe.pkt");
  ASSERT_EQ(crashmail({"TOSS"}), 0);
  EXPECT_FALSE(fs::exists(boss + "/in/0badcafe.pkt.bad")) << readHostFile(boss + "/crashmail.log");

  // Read after the export, so the text includes the MSGID line that the export stored in the base.
  const msgbase::CompleteMessage ours = storedMessage(base, 1, 0);
  auto echo = messagesIn("itchat");
  ASSERT_EQ(echo.size(), 1u) << readHostFile(boss + "/crashmail.log");
  MsgFile theirs = readMsgFile(echo[0]);
  EXPECT_EQ(theirs.from, "Mario Rossi");
  EXPECT_EQ(theirs.to, "All");
  EXPECT_EQ(theirs.subject, "Prova di andata");
  EXPECT_EQ(theirs.date, ours.date);
  // Our text, byte for byte, after the control lines the export adds.
  size_t at = theirs.text.find(ours.text);
  ASSERT_NE(at, std::string::npos) << theirs.text;
  // Shows that the MSGID went into our base too: a body stored without it would still be found in
  // the boss's text.
  EXPECT_EQ(ours.text.substr(0, 8), "\x01MSGID: ");
  // The literal is split because C is a hex digit and would otherwise be taken into the \x01
  // escape.
  EXPECT_NE(theirs.text.find("\x01" "CHRS: CP437 2\r"), std::string::npos);

  const msgbase::CompleteMessage ourNetmail = storedMessage(base, 0, 0);
  auto net = messagesIn("net");
  ASSERT_EQ(net.size(), 1u);
  MsgFile netmail = readMsgFile(net[0]);
  EXPECT_EQ(netmail.to, "Boss Sysop");
  EXPECT_EQ(netmail.subject, "Netmail per il boss");
  EXPECT_EQ(netmail.destNode, 100);
  EXPECT_NE(netmail.text.find(ourNetmail.text), std::string::npos) << netmail.text;
}

// Goes the other way: crashwrite makes both messages, crashmail tosses them for the point, the
// loop below plays the mailer, and our import stores them.
TEST_F(CrashmailTest, MailWrittenAtTheBossArrivesInOurBaseAsWritten) {
  writePrefs("ZIP");
  const std::string echoText = "Messaggio dal boss\rcon accento: \x8a e \xE1\rfine\r";
  const std::string netText = "Solo per te\r";
  writeHostFile(boss + "/echo.txt", echoText);
  writeHostFile(boss + "/net.txt", netText);
  // AREA makes this one echomail; the next call, with TONAME and TOADDR, makes a netmail. Both
  // write to the same directory, so one TOSSDIR run takes them together.
  ASSERT_EQ(runIn(boss, {"/usr/bin/crashwrite", "DIR", boss + "/w", "FROMNAME", "Boss Sysop", "FROMADDR", "2:332/100",
                         "AREA", "IT.CHAT", "ORIGIN", "Boss BBS", "SUBJECT", "Dal boss", "TEXT", boss + "/echo.txt"},
                  boss + "/run.log"),
            0);
  ASSERT_EQ(runIn(boss, {"/usr/bin/crashwrite", "DIR", boss + "/w", "FROMNAME", "Boss Sysop", "FROMADDR", "2:332/100",
                         "TONAME", "Mario Rossi", "TOADDR", "2:332/100.7", "SUBJECT", "Netmail", "TEXT",
                         boss + "/net.txt"},
                  boss + "/run.log"),
            0);
  ASSERT_EQ(crashmail({"TOSSDIR", boss + "/w", "NOSECURITY"}), 0);
  // What the boss's mailer would send: the files listed in the point's flow files.
  int sent = 0, bundles = 0;
  for (const auto& e : fs::recursive_directory_iterator(boss + "/out")) {
    if (e.path().extension() != ".flo" && e.path().extension() != ".clo" && e.path().extension() != ".out") continue;
    if (e.path().extension() == ".out") {
      // The counter makes each name unique and eight digits long: 00000000.pkt, then 10000000.pkt.
      fs::copy_file(e.path(), "in/" + std::to_string(sent++) + "0000000.pkt");
      continue;
    }
    std::ifstream flow(e.path());
    for (std::string line; std::getline(flow, line);) {
      // A leading '^' in a flow file is an instruction to the mailer and not part of the path.
      std::string file = line.substr(line[0] == '^' ? 1 : 0);
      fs::copy_file(file, "in/" + fs::path(file).filename().string());
      // The comparison adds 1 for a bundle and 0 for a plain packet.
      bundles += fs::path(file).extension() != ".pkt";
      ++sent;
    }
  }
  // Stops before the import when the boss sent nothing, and shows the boss's log, where the cause
  // would be.
  ASSERT_GT(sent, 0) << readHostFile(boss + "/crashmail.log");
  EXPECT_GT(bundles, 0);  // the point's packer is ZIP
  ImportSummary s = importMail(base, {});
  EXPECT_EQ(s.aside, 0) << readHostFile("point.log");
  EXPECT_EQ(s.messages, 2) << readHostFile("point.log");

  ASSERT_EQ(msgbase::messageCountOf(base, 1), 1);
  msgbase::FetchedMessage echo = msgbase::fetchMessage(base, 1, 0);
  EXPECT_EQ(echo.fromName, "Boss Sysop");
  EXPECT_EQ(echo.subject, "Dal boss");
  // Searched for, not compared whole, because control lines and SEEN-BY lines surround the body.
  EXPECT_NE(echo.text.find(echoText), std::string::npos) << echo.text;
  EXPECT_EQ(echo.text.find("AREA:"), std::string::npos);
  EXPECT_NE(echo.text.find("SEEN-BY: 332/100"), std::string::npos);
  EXPECT_EQ(echo.fromAddress.address, (msgbase::NetAddress{2, 332, 100, 0}));

  ASSERT_EQ(msgbase::messageCountOf(base, 0), 1);
  msgbase::FetchedMessage net = msgbase::fetchMessage(base, 0, 0);
  EXPECT_EQ(net.toName, "Mario Rossi");
  // The packed message's own header has only net and node, so a match that includes point 7 shows
  // that the import recovered the rest of the address.
  EXPECT_EQ(net.toAddress.address, kPoint);
  EXPECT_EQ(net.fromAddress.address, kBoss);
  EXPECT_NE(net.text.find(netText), std::string::npos) << net.text;
}

}  // namespace
}  // namespace exchange
