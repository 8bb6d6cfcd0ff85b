/*
 * Posts messages at a point built in a scratch directory, runs exportMail() on it and checks both
 * sides of the result: the files under "out", and the status and text that the base keeps. make()
 * has to run before the posts, which need the areas and friends it sets up. Several tests export
 * twice, because what the first run marks or leaves waiting decides what the next one sends.
 */
#include "exchange/export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/bundle.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/base_check.h"
#include "msgbase/control_lines.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
namespace fs = std::filesystem;

class ExportTest : public ::testing::Test {
 protected:
  // The streams and the clock are set once makePoint() has prepared the base, so the export's
  // output is captured and its times come from the sample clock.
  void make(const PointOptions& options = {}) {
    makePoint(base, options);
    base.out = out.stream();
    base.err = out.stream();
    base.now = msgbase::testing::sampleTime;
  }
  int post(int area, const std::string& body, uint16_t attributes = 0, msgbase::NetAddress to = {},
           const std::string& toName = "All") {
    return postAtPoint(base, area, body, "Prova", toName, to, attributes);
  }
  // Messages are numbered from 0 within an area, in the order they were added.
  msgbase::CompleteMessage stored(int area, int n) { return storedMessage(base, area, n); }

  // Members are destroyed in reverse order, so the base goes before the stream it writes to, and
  // the directory goes last.
  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream out;
  msgbase::Base base;
};

TEST_F(ExportTest, NewLocalMailOfLinkedAreasAndNetmailBecomesAPacketForTheBoss) {
  make();
  post(1, "Ciao a tutti\n");
  post(2, "\x01REPLY: 2:332/100 12345678\nRisposta\n");
  post(3, "nobody is linked\n");
  post(4, "a local note\n");
  post(0, "Per il boss\n", msgbase::kAttrPrivate, kBoss, "Boss Sysop");
  ExportSummary s = exportMail(base, {});
  // The three areas are 0, 1 and 2; area 3 has no linked friend and area 4 is local, so their
  // posts are not counted.
  EXPECT_EQ(exportSummaryText(s), "areas 3, messages out 3, packets 1, unrouted 0, failed 0");

  PacketHeader header;
  // The file name is the boss's net and node in hexadecimal, four digits for each: 332 is 014c and
  // 100 is 0064.
  auto mail = readPacket(readHostFile("out/014c0064.out"), &header);
  EXPECT_EQ(header.orig, kPoint);
  EXPECT_EQ(header.dest, kBoss);
  EXPECT_EQ(header.password, "SeCrEt99");
  ASSERT_EQ(mail.size(), 3u);

  const PackedMessage& netmail = mail[0];
  EXPECT_EQ(netmail.toName, "Boss Sysop");
  EXPECT_EQ(netmail.attributes, msgbase::kAttrPrivate);  // local and the rest stay here
  EXPECT_EQ(netmail.destNode, 100);
  // The literal is split after \x01 because C is a hexadecimal digit and would be read as part of
  // the escape; the F of FMPT below needs the same.
  EXPECT_EQ(netmail.text.substr(0, 15), "\x01" "CHRS: CP437 2\r");
  EXPECT_TRUE(msgbase::controlValue(netmail.text, "MSGID:"));
  EXPECT_NE(netmail.text.find("\x01" "FMPT 7\r"), std::string::npos);

  const PackedMessage& echo = mail[1];
  EXPECT_EQ(echo.text.substr(0, 13), "AREA:IT.CHAT\r");
  auto msgid = msgbase::controlValue(echo.text, "MSGID:");
  ASSERT_TRUE(msgid);
  EXPECT_EQ(msgid->substr(0, 20), "2:332/100.7@fidonet ");
  EXPECT_EQ(msgbase::controlValue(echo.text, "CHRS:"), std::optional<std::string_view>("CP437 2"));
  EXPECT_NE(echo.text.find("Ciao a tutti\r\r--- Quorvex 1.03\r * Origin: "), std::string::npos);
  EXPECT_EQ(echo.text.substr(echo.text.size() - 17), "SEEN-BY: 332/100\r");
  EXPECT_EQ(msgbase::originLineAddress(echo.text), kPoint);
  // Messages sent in one run must still get different MSGIDs, or a reply could not tell which of
  // them it answers.
  EXPECT_NE(msgbase::controlValue(mail[2].text, "MSGID:"), msgbase::controlValue(echo.text, "MSGID:"));
  EXPECT_EQ(msgbase::controlValue(mail[2].text, "REPLY:"), std::optional<std::string_view>("2:332/100 12345678"));

  // The MSGID it went out with is kept in the base, for the replies to find it.
  EXPECT_EQ(msgbase::controlValue(stored(1, 0).text, "MSGID:"), msgid);
  // Only the MSGID line stands before the body in the base. The origin line is cut out of the
  // packet's text up to SEEN-BY, so this equality also shows that the AREA, CHRS and SEEN-BY lines
  // are not stored.
  EXPECT_EQ(stored(1, 0).text.substr(stored(1, 0).text.find('\r') + 1), "Ciao a tutti\r\r--- Quorvex 1.03\r" +
            echo.text.substr(echo.text.find(" * Origin: "), echo.text.find("SEEN-BY") - echo.text.find(" * Origin: ")));

  // Marked sent; a second run sends nothing more.
  EXPECT_TRUE(stored(1, 0).status & msgbase::kStatusSent);
  EXPECT_FALSE(stored(3, 0).status & msgbase::kStatusSent);
  EXPECT_FALSE(stored(4, 0).status & msgbase::kStatusSent);
  EXPECT_EQ(exportMail(base, {}).messages, 0);
}

TEST_F(ExportTest, StoringTheMsgidKeepsTheStoredHeaderOfEchomail) {
  make();
  post(1, "Ciao\n");
  // Taken before the export, because storing the MSGID rewrites the record that is compared below.
  const msgbase::MessageHeader before = stored(1, 0).header;
  ASSERT_EQ(before.destNet, 0);
  ASSERT_EQ(before.destNode, 0);
  exportMail(base, {});
  const msgbase::CompleteMessage after = stored(1, 0);
  // Without a stored MSGID the record might never have been rewritten, and the comparisons below
  // would prove nothing.
  ASSERT_TRUE(msgbase::controlValue(after.text, "MSGID:"));
  EXPECT_EQ(after.header.destNet, 0);  // echomail has no destination; the packet names the boss
  EXPECT_EQ(after.header.destNode, 0);
  EXPECT_EQ(after.header.destPoint, 0);
  EXPECT_EQ(after.header.origNet, before.origNet);
  EXPECT_EQ(after.header.origNode, before.origNode);
  EXPECT_EQ(after.header.attributes, before.attributes);
}

// Byte 0x8D is an i with a grave accent in CP437, but the soft line break in FidoNet message text,
// where a reader may drop it. The text therefore leaves with i and an apostrophe.
TEST_F(ExportTest, AGraveIWrittenAsTheSoftLineBreakLeavesWhole) {
  make();
  postAtPoint(base, 1, "cos\x8D, luned\x8D\n", "s\x8D");
  exportMail(base, {});
  auto mail = readPacket(readHostFile("out/014c0064.out"));
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_NE(mail[0].text.find("\rcosi', lunedi'\r"), std::string::npos) << mail[0].text;
  EXPECT_EQ(mail[0].subject, "s\x8D");  // a header field is not packed: the letter stays
}

// The last case sets the two against each other: a Crash message to a friend on Hold goes out as
// ".cut", so the message's own flavour wins.
TEST_F(ExportTest, FlavoursComeFromTheMessageFirstThenFromTheFriend) {
  struct Case {
    uint16_t friendFlags, attributes;
    const char* file;
  };
  for (Case c : {Case{0, 0, "014c0064.out"}, Case{0, msgbase::kAttrCrash, "014c0064.cut"},
                 Case{0, msgbase::kAttrHold, "014c0064.hut"}, Case{msgbase::kFriendCrashMail, 0, "014c0064.cut"},
                 Case{msgbase::kFriendHoldMail, 0, "014c0064.hut"},
                 Case{msgbase::kFriendHoldMail, msgbase::kAttrCrash, "014c0064.cut"}}) {
    // The packet of the previous case must go, or the count at the end of the loop would include
    // it.
    fs::remove_all("out");
    PointOptions options;
    options.friendFlags = c.friendFlags;
    make(options);
    post(0, "x\n", c.attributes, kBoss);
    exportMail(base, {});
    EXPECT_TRUE(fs::exists(std::string("out/") + c.file)) << c.file << " " << c.friendFlags << " " << c.attributes;
    // A single entry means that no second flavour was written and no busy flag was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator{}), 1);
  }
}

TEST_F(ExportTest, FriendWithAPackerGetsAZipBundleListedInItsFlowFile) {
  make({.packer = "ZIP"});
  post(1, "zipped\n");
  exportMail(base, {});
  std::string flow = readHostFile("out/014c0064.flo");
  ASSERT_EQ(flow.substr(0, 2), "^/");
  // Drops the "^" in front and the line end behind, two characters in all, which leaves the
  // absolute path of the bundle.
  std::string bundle = flow.substr(1, flow.size() - 2);
  EXPECT_EQ(fs::path(bundle).parent_path(), fs::absolute("out").lexically_normal().parent_path() / "out");
  std::string name = fs::path(bundle).filename().string();
  // Eight characters, the dot and a three-character extension: two letters for the weekday and a
  // last one that is not checked here.
  EXPECT_EQ(name.size(), 12u);
  EXPECT_EQ(name.substr(8, 3), ".mo");  // 7 March 1994, the sample clock, was a Monday
  fs::create_directory("x");
  ExtractedBundle extracted = extractPackets(bundle, "x/");
  ASSERT_TRUE(extracted.ok) << extracted.error;
  ASSERT_EQ(extracted.packets.size(), 1u);
  auto mail = readPacket(readHostFile(extracted.packets[0]));
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_NE(mail[0].text.find("zipped\r"), std::string::npos);
}

TEST_F(ExportTest, MailWaitingInARawPacketGetsTheNewMailAtItsEnd) {
  make();
  post(1, "one\n");
  exportMail(base, {});
  post(1, "two\n");
  exportMail(base, {});
  auto mail = readPacket(readHostFile("out/014c0064.out"));
  // Two messages, not one or three: the first run's mail is neither overwritten nor sent again by
  // the second.
  ASSERT_EQ(mail.size(), 2u);
  EXPECT_NE(mail[1].text.find("two\r"), std::string::npos);
}

TEST_F(ExportTest, KillSentMessagesAreDeletedUnlessLockedAndImportedMailNeverLeaves) {
  make();
  post(0, "kill me\n", msgbase::kAttrKillSent, kBoss);
  post(0, "keep me\n", msgbase::kAttrKillSent, kBoss);
  // Locks message 1, "keep me": it is still sent, but Kill/sent may not delete it.
  msgbase::lockMessage(base, 0, 1, true);
  // A message without the local flag came in from the network.
  msgbase::CompleteMessage imported = stored(0, 0);
  imported.header.attributes = 0;
  // Neither Sent nor Deleted is set, so the missing Local attribute alone keeps this copy, message
  // 2, at home.
  imported.status = msgbase::kStatusStored;
  ASSERT_TRUE(msgbase::appendRecord(base, 0, msgbase::encodeRecord(imported)));
  EXPECT_EQ(exportMail(base, {}).messages, 2);
  EXPECT_TRUE(stored(0, 0).status & msgbase::kStatusDeleted);
  EXPECT_FALSE(stored(0, 1).status & msgbase::kStatusDeleted);
  EXPECT_FALSE(stored(0, 2).status & msgbase::kStatusSent);
}

TEST_F(ExportTest, AnAreaOfManyMessagesGoesOutWholeWithTheMsgidsItsBaseKeeps) {
  make();
  // Enough text for several batches of stored MSGIDs; an imported message and
  // a Kill/sent one in between break the runs of marked messages.
  constexpr int kMessages = 60;
  for (int i = 0; i < kMessages; ++i) {
    std::string body;
    // The body grows by whole lines until it reaches 3000 bytes, so the sixty posts hold at least
    // 180000. Its "riga 0" line later tells which post a packed message came from.
    for (int line = 0; body.size() < 3000; ++line) body += "messaggio " + std::to_string(i) + " riga " + std::to_string(line) + "\n";
    post(1, body, i == 40 ? msgbase::kAttrKillSent : 0);
    // The copy of post 20 lands at number 21 and moves the later posts up by one: post 40, the
    // Kill/sent one, is stored as message 41.
    if (i == 20) {
      msgbase::CompleteMessage imported = stored(1, i);
      imported.header.attributes = 0;
      ASSERT_TRUE(msgbase::appendRecord(base, 1, msgbase::encodeRecord(imported)));
    }
  }
  ASSERT_EQ(exportSummaryText(exportMail(base, {})), "areas 1, messages out 60, packets 1, unrouted 0, failed 0");
  auto mail = readPacket(readHostFile("out/014c0064.out"));
  ASSERT_EQ(mail.size(), size_t(kMessages));
  // The base holds 61 messages and the packet 60, so n counts the stored ones and sent the packed
  // ones. Past the imported message 21 the post number is n - 1: message 22 holds post 21.
  for (int n = 0, sent = 0; n <= kMessages; ++n) {
    const msgbase::CompleteMessage m = stored(1, n);
    if (n == 21) {
      EXPECT_FALSE(m.status & msgbase::kStatusSent);
      continue;
    }
    const PackedMessage& out = mail[size_t(sent++)];
    EXPECT_NE(out.text.find("messaggio " + std::to_string(n - (n > 21)) + " riga 0\r"), std::string::npos) << n;
    EXPECT_EQ(msgbase::controlValue(m.text, "MSGID:"), msgbase::controlValue(out.text, "MSGID:")) << n;
    EXPECT_TRUE(m.status & msgbase::kStatusSent) << n;
    EXPECT_EQ(bool(m.status & msgbase::kStatusDeleted), n == 41) << n;
  }
  // Storing MSGIDs and marks in batches must leave the area consistent; only findings with an area
  // number of 0 or more fail the test.
  for (const msgbase::CheckFinding& finding : msgbase::checkBase(base))
    if (finding.area >= 0) ADD_FAILURE() << msgbase::describeFinding(finding);
  EXPECT_EQ(exportMail(base, {}).messages, 0);
}

TEST_F(ExportTest, DestinationBusyWithTheMailerKeepsItsMailForTheNextRun) {
  make();
  post(1, "wait\n");
  writeHostFile("out/014c0064.bsy", "1\n");
  // No patience, so the test does not sit through the default ten seconds for a flag that nobody
  // will remove.
  ExportSummary s = exportMail(base, {.busyPatienceSeconds = 0});
  EXPECT_EQ(s.failed, 1);
  EXPECT_FALSE(stored(1, 0).status & msgbase::kStatusSent);
  EXPECT_FALSE(fs::exists("out/014c0064.out"));
  fs::remove("out/014c0064.bsy");
  EXPECT_EQ(exportMail(base, {}).packets, 1);
  // The export must not leave a busy flag of its own, which would hold up the next session with
  // this friend.
  EXPECT_FALSE(fs::exists("out/014c0064.bsy"));
}

TEST_F(ExportTest, NetmailWithNoFriendToGoThroughStaysForTheNextRun) {
  make();
  // Replaces the friends that make() set up with an empty table, so no route can be found for the
  // netmail.
  msgbase::testing::writeFriendTable({});
  post(0, "nowhere\n", 0, {1, 1, 1, 0});
  ExportSummary s = exportMail(base, {});
  EXPECT_EQ(s.unrouted, 1);
  EXPECT_EQ(s.messages, 0);
  EXPECT_FALSE(stored(0, 0).status & msgbase::kStatusSent);
}

}  // namespace
}  // namespace exchange
