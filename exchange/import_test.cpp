#include "exchange/import.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <set>
#include <atomic>
#include <filesystem>
#include <thread>

#include "exchange/arrived_files.h"
#include "exchange/bundle.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/message_fetch.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/refusal.h"
#include "platform/testing/file_faults.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
namespace fs = std::filesystem;

struct BundleMember {
  std::string name;
  std::string bytes;
  int type = AE_IFREG;
  const char* link = nullptr;
};

void writeBundleOf(const std::string& path, const std::vector<BundleMember>& members) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_open_filename(a, path.c_str());
  for (const BundleMember& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, m.type);
    archive_entry_set_perm(e, 0644);
    if (m.link) archive_entry_set_symlink(e, m.link);
    archive_entry_set_size(e, la_int64_t(m.bytes.size()));
    archive_write_header(a, e);
    archive_write_data(a, m.bytes.data(), m.bytes.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override { makePoint(base); }

  ImportSummary runImport() {
    msgbase::Base run;
    run.err = err.stream();
    run.out = err.stream();
    // One clock for every run, so that what a run writes with the date of now is the same each time.
    run.now = [] {
      std::tm fixed{};
      fixed.tm_year = 126;
      fixed.tm_mon = 11;
      fixed.tm_mday = 20;
      return fixed;
    };
    msgbase::openBase(run, msgbase::kWholeBase);
    msgbase::openLog(run);
    ImportSummary summary = importMail(run, settings);
    msgbase::closeAreaTable(run);
    msgbase::closeLog(run);
    return summary;
  }
  std::vector<msgbase::CompleteMessage> messagesOf(int area) { return storedMessages(base, area); }
  // Files that are no mail go to "files".
  void useAttachDirectory() {
    base.node.attachDir.assign("FILES\\");
    msgbase::saveNodeConfig(base, true);
    fs::create_directory("files");
  }
  // Imports one echomail to IT.CHAT for each pair of a CHRS value (empty: no
  // CHRS line) and a body, which is its subject too; what area 1 then holds.
  std::vector<msgbase::CompleteMessage> importMarked(const std::vector<std::pair<std::string, std::string>>& marked) {
    std::vector<PackedMessage> mail;
    for (const auto& [chrs, body] : marked) {
      PackedMessage m = echomailFrom("IT.CHAT", body + "\r");
      if (!chrs.empty()) m.text.insert(m.text.find('\r') + 1, "\x01" "CHRS: " + chrs + "\r");
      m.subject = body;
      mail.push_back(m);
    }
    writeHostFile("in/00000001.pkt", packetBytes(mail));
    EXPECT_EQ(runImport().messages, int(marked.size())) << err.text();
    return messagesOf(1);
  }
  std::vector<msgbase::DestPtrRecord> personalJournal() {
    msgbase::DestPtrReader reader(base);
    std::vector<msgbase::DestPtrRecord> records;
    msgbase::DestPtrRecord r;
    while (reader.next(r)) records.push_back(r);
    return records;
  }
  static std::vector<std::string> inbound() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("in"))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream err;
  msgbase::Base base;
  ImportSettings settings;
};

TEST_F(ImportTest, EchomailGoesToTheAreaOfItsTagAndNetmailForUsToNetmail) {
  writeHostFile("in/0000abcd.pkt",
                packetBytes({echomailFrom("it.chat", "Ciao a tutti\r"),
                             netmailTo("mario rossi", kPoint, "Per te\r")}));
  ImportSummary s = runImport();
  EXPECT_EQ(importSummaryText(s), "areas 2, messages in 2, dupes 0, bad 0, packets 1, aside 0");
  EXPECT_TRUE(inbound().empty());

  auto echo = messagesOf(1);
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].text, "Ciao a tutti\r * Origin: Boss (2:332/100)\rSEEN-BY: 332/100\r\x01PATH: 332/100\r");
  EXPECT_EQ(echo[0].fromName, "Luca Bianchi");
  EXPECT_EQ(echo[0].date, "20 Dec 26  06:25:59");
  EXPECT_EQ(echo[0].header.attributes & msgbase::kAttrLocal, 0);  // came in: never sent out again

  msgbase::FetchedMessage net = msgbase::fetchMessage(base, 0, 0);
  EXPECT_EQ(net.toAddress.address, kPoint);
  EXPECT_EQ(net.fromAddress.address, kBoss);
  EXPECT_EQ(net.attributes, msgbase::kAttrPrivate);
  // Only mail for the station's users goes into the personal-mail journal.
  auto journal = personalJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].toName.str(), "mario rossi");
  EXPECT_EQ(journal[0].area, 0);
  EXPECT_EQ(journal[0].message, 0);
  EXPECT_NE(readHostFile("point.log").find("Tossed 0000abcd.pkt from 2:332/100: 2 messages"), std::string::npos);
}

TEST_F(ImportTest, PacketsThatFailACheckAreSetAsideWholeAndTheRunGoesOn) {
  const std::vector<PackedMessage> mail = {echomailFrom("IT.CHAT", "uno\r")};
  std::string truncated = packetBytes(mail);
  truncated.resize(truncated.size() - 5);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"00000001.pkt", packetBytes(mail, "wrong"), "wrong packet password"},
      {"00000002.pkt", packetBytes(mail, ""), "wrong packet password"},
      {"00000003.pkt", packetBytes(mail, kSessionPassword, kBoss, {2, 332, 100, 8}), "not to us"},
      {"00000004.pkt", packetBytes(mail, kSessionPassword, {2, 332, 200, 0}), "not a friend"},
      {"00000005.pkt", truncated, "truncated"},
      {"00000006.pkt", "PK not a packet", "truncated"},
  };
  for (const Case& c : cases) writeHostFile("in/" + std::string(c.name), c.bytes);
  writeHostFile("in/00000007.pkt", packetBytes({echomailFrom("IT.CHAT", "buono\r")}, "secret99"));
  ImportSummary s = runImport();
  EXPECT_EQ(s.aside, int(cases.size()));
  EXPECT_EQ(s.messages, 1);  // the good packet, password in another case
  ASSERT_EQ(messagesOf(1).size(), 1u);
  EXPECT_EQ(messagesOf(1)[0].text.substr(0, 6), "buono\r");
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(std::string(c.name) + ".bad");
  EXPECT_EQ(inbound(), expected);
  for (const Case& c : cases) {
    EXPECT_EQ(readHostFile("in/" + std::string(c.name) + ".bad"), c.bytes) << c.name;
    EXPECT_NE(err.text().find(std::string(c.name) + " set aside"), std::string::npos) << c.name;
    EXPECT_NE(err.text().find(c.reason), std::string::npos) << c.name;
  }
  EXPECT_NE(readHostFile("point.log").find("set aside"), std::string::npos);
}

TEST_F(ImportTest, MailNoAreaTakesGoesToTheBadAreaAsItCame) {
  writeHostFile("in/00000001.pkt", packetBytes({echomailFrom("NO.SUCH.AREA", "a\r"), echomailFrom("UNLINKED", "b\r"),
                                                netmailTo("Someone", {2, 332, 100, 9}, "c\r")}));
  ImportSummary s = runImport();
  EXPECT_EQ(s.bad, 3);
  auto bad = messagesOf(63);
  ASSERT_EQ(bad.size(), 3u);
  EXPECT_EQ(bad[0].text.substr(0, 18), "AREA:NO.SUCH.AREA\r");
  EXPECT_EQ(bad[1].text.substr(0, 14), "AREA:UNLINKED\r");
  EXPECT_TRUE(messagesOf(3).empty());
}

TEST(ImportWithoutBadArea, PacketWithMailForNoAreaIsKeptAside) {
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  PointOptions withoutBadArea;
  withoutBadArea.badArea = false;
  makePoint(base, withoutBadArea);
  std::string bytes = packetBytes({echomailFrom("IT.CHAT", "a\r"), echomailFrom("NO.SUCH.AREA", "b\r")});
  writeHostFile("in/00000001.pkt", bytes);
  msgbase::testing::CapturedStream err;
  base.err = err.stream();
  ImportSummary s = importMail(base, {});
  EXPECT_EQ(s.aside, 1);
  EXPECT_EQ(s.messages, 0);  // nothing of it is stored, so importing it again later doubles nothing
  EXPECT_EQ(readHostFile("in/00000001.pkt.bad"), bytes);
  EXPECT_EQ(msgbase::messageCountOf(base, 1), 0);
}

TEST_F(ImportTest, SameMsgidInTheSameAreaIsADupe) {
  writeHostFile("in/00000001.pkt", packetBytes({echomailFrom("IT.CHAT", "a\r", "2:332/100 00000001"),
                                                echomailFrom("IT.CHAT", "a again\r", "2:332/100 00000001"),
                                                echomailFrom("LINUX.ITA", "elsewhere\r", "2:332/100 00000001"),
                                                echomailFrom("IT.CHAT", "no msgid\r"),
                                                echomailFrom("IT.CHAT", "no msgid\r")}));
  EXPECT_EQ(runImport().dupes, 1);
  writeHostFile("in/00000002.pkt", packetBytes({echomailFrom("IT.CHAT", "later\r", "2:332/100 00000001")}));
  ImportSummary again = runImport();
  EXPECT_EQ(again.dupes, 1);
  EXPECT_EQ(again.messages, 0);
  EXPECT_EQ(messagesOf(1).size(), 3u);
  EXPECT_EQ(messagesOf(2).size(), 1u);
}

TEST_F(ImportTest, ReplyLinksFollowMsgidAndReplyWhicheverArrivesFirst) {
  auto reply = [](const std::string& msgid, const std::string& to) {
    PackedMessage m = echomailFrom("IT.CHAT", "\x01REPLY: " + to + "\rRe\r", msgid);
    return m;
  };
  writeHostFile("in/00000001.pkt", packetBytes({echomailFrom("IT.CHAT", "filler\r"),  // message 0 takes no link
                                                echomailFrom("IT.CHAT", "parent\r", "1:1/1 a"),
                                                reply("1:1/1 b", "1:1/1 a"),
                                                reply("1:1/1 d", "1:1/1 c")}));
  runImport();
  // The parent of message 3 comes in a later run.
  writeHostFile("in/00000002.pkt", packetBytes({echomailFrom("IT.CHAT", "late parent\r", "1:1/1 c")}));
  runImport();
  auto m = messagesOf(1);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[1].nextReply, 2);
  EXPECT_EQ(m[2].replyTo, 1);
  EXPECT_EQ(m[3].replyTo, 4);
  EXPECT_EQ(m[4].nextReply, 3);
  EXPECT_EQ(m[0].replyTo, 0);
  EXPECT_EQ(m[0].nextReply, 0);
}

TEST_F(ImportTest, CharsetsAreConvertedToTheBaseCodePage) {
  struct Case {
    std::string chrs;
    std::string body;
    std::string stored;  // code page 437
  };
  const std::vector<Case> cases = {
      {"UTF-8 4", "Perch\xC3\xA9 \xE2\x82\xAC", "Perch\x82 ?"},  // the euro sign is not in the code page
      // Signs drawn by the bytes that act as controls in a text (a kludge start, a line end): no such byte
      {"UTF-8 4", "\xE2\x98\xBA ciao \xE2\x99\xAA\xE2\x97\x99\xE2\x8C\x82", "? ciao ???"},
      {"LATIN-1 2", "citt\xE0 \xDE", "citt\x85 ?"},
      {"CP850 2", "\x82\xB5\xD0", "\x82??"},  // é, Á and ð: code page 437 has only the first
      {"CP866 2", "\x84\xA0", "??"},
      {"IBMPC 2", "\x82\xB0", "\x82\xB0"},
      {"CP437 2", "\x82", "\x82"},
  };
  std::vector<std::pair<std::string, std::string>> marked;
  for (const Case& c : cases) marked.emplace_back(c.chrs, c.body);
  auto stored = importMarked(marked);
  ASSERT_EQ(stored.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string& text = stored[i].text;
    std::string body = text.substr(text.find('\r') + 1, cases[i].stored.size());
    EXPECT_EQ(body, cases[i].stored) << cases[i].chrs;
    bool converted = i < 5;
    EXPECT_EQ(text.substr(0, 16), converted ? "\x01" "CHRS: CP437 2\r" + std::string(1, body[0]) : text.substr(0, 16))
        << cases[i].chrs;
  }
}

// "i" with a grave accent is 0x8D in code page 437, the soft line break that
// packing drops: in a body it is stored as "i'", in the header as it is. A
// 0x8D that comes as such (CP437, CP850, unmarked) is the soft line break.
TEST_F(ImportTest, TheLetterOfTheSoftLineBreakIsNeverLostFromABody) {
  struct Case {
    std::string chrs;  // empty: no CHRS line
    std::string word;  // in the subject and in the body
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"UTF-8 4", "cos\xC3\xAC", "cosi'"},
      {"LATIN-1 2", "cos\xEC", "cosi'"},
      {"CP850 2", "cos\x8D" "a", "cosa"},
      {"CP437 2", "cos\x8D" "a", "cosa"},
      {"", "cos\x8D" "a", "cosa"},
  };
  std::vector<std::pair<std::string, std::string>> marked;
  for (const Case& c : cases) marked.emplace_back(c.chrs, c.word);
  auto stored = importMarked(marked);
  ASSERT_EQ(stored.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].chrs);
    const std::string& text = stored[i].text;
    EXPECT_NE(text.find(cases[i].stored + "\r"), std::string::npos) << text;
    EXPECT_EQ(stored[i].subject.substr(0, 3), "cos");
    EXPECT_EQ(stored[i].subject[3], '\x8D');
  }
}

// Imports the same inbound once in one go, and once killed before its k-th
// file operation and started again, for every k: the base must end byte for
// byte the same.
TEST_F(ImportTest, RunKilledAtAnyFileOperationAndStartedAgainStoresEverythingOnce) {
  std::string bundleMember = packetBytes({echomailFrom("LINUX.ITA", "from the bundle\r", "1:1/1 z")});
  writeHostFile("member.pkt", bundleMember);
  std::vector<PackedMessage> mail;
  for (int i = 0; i < 3; ++i) mail.push_back(echomailFrom("IT.CHAT", "m" + std::to_string(i) + "\r", "1:1/1 " + std::to_string(i)));
  mail.push_back(netmailTo("Mario Rossi", kPoint, "personal\r"));
  mail.push_back(echomailFrom("IT.CHAT", "\x01REPLY: 1:1/1 0\rre\r", "1:1/1 r"));
  mail.push_back(echomailFrom("IT.CHAT", std::string(40000, 'L') + "\r", "1:1/1 long"));  // two parts
  // A bundle that holds more than packets is kept in the attach directory, once.
  const std::vector<BundleMember> keptMembers = {
      {"sub/kept.pkt", packetBytes({echomailFrom("LINUX.ITA", "from a kept bundle\r", "1:1/1 k")})},
      {"readme.txt", "hello"}};
  auto fillInbound = [&] {
    writeHostFile("in/00000001.pkt", packetBytes(mail));
    ASSERT_TRUE(writeZipBundle(fs::absolute("in/0000abcd.mo0").string(), "0000beef.pkt", "member.pkt"));
    fs::last_write_time("in/0000abcd.mo0", fs::last_write_time("in/00000001.pkt") + std::chrono::seconds(1));
    writeBundleOf("in/0000abce.tu0", keptMembers);
    fs::last_write_time("in/0000abce.tu0", fs::last_write_time("in/00000001.pkt") + std::chrono::seconds(2));
    fs::remove_all("attach");
  };
  auto attached = [] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("attach")) names.push_back(e.path().filename().string());
    return names;
  };
  auto baseFiles = [] {
    std::string all;
    for (const char* name : {"msg/MPTR0000.VYN", "msg/MPKT0000.VYN", "msg/MPTR0001.VYN", "msg/MPKT0001.VYN",
                             "msg/MPTR0002.VYN", "msg/MPKT0002.VYN", "msg/DestPtr.Vyn"})
      all += std::string(name) + ":" + (fs::exists(name) ? readHostFile(name) : "") + "\n";
    return all;
  };
  auto startAgain = [&] {
    for (const char* name : {"msg/MPTR0000.VYN", "msg/MPKT0000.VYN", "msg/MPTR0001.VYN", "msg/MPKT0001.VYN",
                             "msg/MPTR0002.VYN", "msg/MPKT0002.VYN", "msg/DestPtr.Vyn"})
      fs::remove(name);
    fs::remove_all("in");
    fs::create_directory("in");
    fillInbound();
  };
  fillInbound();
  ASSERT_EQ(runImport().messages, 8);
  const std::string expected = baseFiles();
  ASSERT_EQ(messagesOf(1).size(), 6u);
  // The operations of a run like those below, which find the log there.
  startAgain();
  int steps = 0;
  {
    platform::testing::FileFaults count(platform::testing::FaultPlan::never());
    runImport();
    steps = count.total();
  }

  // Killed before each file operation in turn, then run again.
  for (int stop = 1; stop <= steps; ++stop) {
    startAgain();
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
      platform::testing::FileFaults kill(platform::testing::FaultPlan::killAt(stop));
      runImport();
      _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "stop " << stop;
    runImport();
    EXPECT_TRUE(baseFiles() == expected) << "killed before operation " << stop << " of " << steps << ": area 1 holds "
                                         << messagesOf(1).size() << " messages";
    EXPECT_TRUE(inbound().empty()) << "stop " << stop;
    EXPECT_EQ(attached(), std::vector<std::string>{"0000abce.tu0"}) << "stop " << stop;
  }
}

// The reader may store a message while an import runs: neither overwrites the other.
TEST_F(ImportTest, MessageWrittenByAnotherProgramDuringAnImportIsKept) {
  writeHostFile("in/00000001.pkt", packetBytes({echomailFrom("IT.CHAT", "first\r"), echomailFrom("IT.CHAT", "second\r")}));
  // The other program posts while the import holds the area: its append waits
  // for the lock and goes in between two of the import's, or after them.
  std::thread reader;
  std::atomic<bool> started = false;
  {
    platform::testing::FileOperationWatch watch([&](platform::FileOperation) {
      std::error_code error;
      if (started || fs::file_size("msg/MPTR0001.VYN", error) != msgbase::kIndexRecordSize) return;
      started = true;
      reader = std::thread([&] { postAtPoint(base, 1, "from the reader\n"); });
    });
    EXPECT_EQ(runImport().messages, 2);
    ASSERT_TRUE(reader.joinable());
    reader.join();
  }
  auto m = messagesOf(1);
  ASSERT_EQ(m.size(), 3u);
  std::vector<std::string> starts;
  for (const msgbase::CompleteMessage& message : m) starts.push_back(message.text.substr(0, message.text.find('\r')));
  EXPECT_EQ(starts[0], "first");
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, (std::vector<std::string>{"first", "from the reader", "second"}));
}

TEST_F(ImportTest, SecondImportOnTheSameInboundRefusesWhileTheFirstRuns) {
  writeHostFile("in/00000001.pkt", packetBytes({echomailFrom("IT.CHAT", "a\r")}));
  int lock = ::open("in/.toss.lock", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  auto refusal = msgbase::testing::refusalOf([&] { runImport(); });
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->text.find("another import"), std::string::npos);
  EXPECT_EQ(inbound(), std::vector<std::string>{"00000001.pkt"});
  ::close(lock);
  EXPECT_EQ(runImport().messages, 1);
}

// Packets stored under a path are imported under names of our own, and a
// bundle that also held what is no packet is kept whole, never imported twice.
TEST_F(ImportTest, PacketsUnderAPathAreImportedAndABundleWithMoreIsKept) {
  std::vector<BundleMember> members;
  for (const char* name : {"../evil.pkt", "./dot.pkt", "/abs/x.pkt", "sub/inner.pkt", "sub\\dos.pkt",
                           "good.pkt", "sub/with blank.pkt"})
    members.push_back({name, packetBytes({echomailFrom("IT.CHAT", std::string("from ") + name + "\r")})});
  writeBundleOf("in/12345678.tu1", members);
  ImportSummary s = runImport();
  EXPECT_EQ(s.messages, 7) << err.text();
  EXPECT_EQ(s.aside + s.failed, 0) << err.text();
  EXPECT_TRUE(inbound().empty());
  EXPECT_FALSE(fs::exists("evil.pkt"));
  EXPECT_FALSE(fs::exists("/abs"));

  // A link and a text beside the packets: the packets go in, the bundle is
  // kept, in the inbound while the attach directory cannot be made.
  writeHostFile("attach", "in the way");
  members.resize(1);
  members.push_back({"link.pkt", "", AE_IFLNK, "/etc/passwd"});
  members.push_back({"readme.txt", "hello"});
  writeBundleOf("in/12345678.tu2", members);
  const std::string bundle = readHostFile("in/12345678.tu2");
  s = runImport();
  EXPECT_EQ(s.messages, 1);
  EXPECT_EQ(s.failed, 1);
  EXPECT_NE(importSummaryText(s).find("12345678.tu2: it holds more than packets"), std::string::npos)
      << importSummaryText(s);
  EXPECT_EQ(inbound(), std::vector<std::string>{"12345678.tu2.kept"});
  EXPECT_EQ(runImport().messages, 0);
  fs::remove("attach");
  s = runImport();
  EXPECT_EQ(s.messages, 0);
  EXPECT_EQ(s.arrived, 1);
  EXPECT_EQ(readHostFile("attach/12345678.tu2.kept"), bundle);
  EXPECT_EQ(messagesOf(1).size(), 8u);
}

// Members of one name, the longest a packet name may be among them, are each
// written under a name of their own that is still a packet's.
TEST_F(ImportTest, EveryPacketOfABundleIsImportedWhateverItsName) {
  const std::string longest = std::string(60, 'a') + ".pkt";
  std::vector<BundleMember> members;
  for (const std::string& name : {longest, longest, std::string("good.pkt"), std::string("GOOD.PKT")})
    members.push_back({name, packetBytes({echomailFrom("IT.CHAT", "from " + name + "\r", "1:1/1 " + std::to_string(members.size()))})});
  writeBundleOf("in/12345678.tu2", members);
  ImportSummary s = runImport();
  EXPECT_EQ(s.messages, 4) << err.text();
  EXPECT_TRUE(inbound().empty());
}

TEST_F(ImportTest, DamagedBundleIsSetAside) {
  writeHostFile("in/12345678.we0", "PK\x03\x04 damaged beyond repair");
  ImportSummary s = runImport();
  EXPECT_EQ(s.aside, 1);
  EXPECT_EQ(inbound(), std::vector<std::string>{"12345678.we0.bad"});
}

// Whatever the peer names a file, it ends imported, set aside with its reason,
// moved to the attach directory or left with its reason, and the summary says
// which; only the mailer's partial files are left alone.
TEST_F(ImportTest, EveryFileOfTheInboundIsImportedSetAsideMovedOrLeftWithItsReason) {
  const std::vector<std::string> packets = {std::string(60, 'a') + ".pkt", "with blank.PKT", "perch\xC3\xA9.pkt",
                                            std::string(230, 'l') + ".pkt"};
  for (size_t i = 0; i < packets.size(); ++i)
    writeHostFile("in/" + packets[i], packetBytes({echomailFrom("IT.CHAT", "packet " + std::to_string(i) + "\r")}));
  writeHostFile("member.pkt", packetBytes({echomailFrom("IT.CHAT", "short bundle name\r")}));
  ASSERT_TRUE(writeZipBundle(fs::absolute("in/abc.tu1").string(), "0000beef.pkt", "member.pkt"));
  writeHostFile("in/0000abcd.we0", "ARJ bundle, or anything else");
  writeHostFile("in/1a2b3c4d.dt", "partial");
  writeHostFile("in/1a2b3c4d.hr", "partial");
  writeHostFile("in/NODEDIFF.A75", "diff");
  fs::create_symlink("/etc/passwd", "in/link.pkt");

  ImportSummary s = runImport();
  EXPECT_EQ(s.packets, 5) << err.text();
  EXPECT_EQ(s.messages, 5);
  EXPECT_EQ(s.aside, 1);
  EXPECT_EQ(s.arrived, 1);
  EXPECT_EQ(s.failed, 1);  // the link
  const std::string summary = importSummaryText(s);
  for (const char* said : {"; 1 bundle set aside: it is no ZIP bundle", "; 1 file arrived, kept in /",
                           "; link.pkt: it is no plain file"})
    EXPECT_NE(summary.find(said), std::string::npos) << said << " in " << summary;
  EXPECT_EQ(inbound(), (std::vector<std::string>{"0000abcd.we0.bad", "1a2b3c4d.dt", "1a2b3c4d.hr", "link.pkt"}));
  EXPECT_EQ(readHostFile("attach/NODEDIFF.A75"), "diff");
  const std::string log = readHostFile("point.log");
  for (const char* logged : {"0000abcd.we0 set aside as 0000abcd.we0.bad: it is no ZIP bundle",
                             "NODEDIFF.A75 arrived: kept as /", "link.pkt: it is no plain file", "Tossed perch??.pkt"})
    EXPECT_NE(log.find(logged), std::string::npos) << logged;
}

// Names from the peer are data: every file lands inside the attach directory
// under a plain name, never over one that is there, and a netmail says where.
TEST_F(ImportTest, FilesThatAreNoMailGoToTheAttachDirectoryAndNeverOutOfIt) {
  useAttachDirectory();
  writeHostFile("files/list.txt", "the old list");
  const std::vector<std::string> names = {"list.txt", "..x", "-rf", "a\x1b[2Jb", std::string(250, 'v'),
                                          "answer.1a2"};
  for (const std::string& name : names) writeHostFile("in/" + name, "arrived as " + name);
  ImportSummary s = runImport();
  EXPECT_EQ(s.arrived, int(names.size())) << err.text();
  EXPECT_EQ(s.failed, 0);
  EXPECT_TRUE(inbound().empty());
  EXPECT_NE(importSummaryText(s).find("; 6 files arrived, kept in "), std::string::npos) << importSummaryText(s);
  EXPECT_EQ(readHostFile("files/list.txt"), "the old list");
  std::set<std::string> kept;
  for (const auto& e : fs::directory_iterator("files")) kept.insert(e.path().filename().string());
  EXPECT_EQ(kept, (std::set<std::string>{"list.txt", "list.1.txt", "_..x", "_-rf", "a_[2Jb",
                                         std::string(kMaxArrivedName, 'v'), "answer.1a2"}));
  EXPECT_EQ(readHostFile("files/list.1.txt"), "arrived as list.txt");
  // Nothing was written beside the point's own directories.
  std::set<std::string> top;
  for (const auto& e : fs::directory_iterator(".")) top.insert(e.path().filename().string());
  EXPECT_EQ(top, (std::set<std::string>{"NodeInfo.Cfg", "files", "in", "msg", "out", "point.log"}));

  msgbase::FetchedMessage notice = msgbase::fetchMessage(base, 0, 0);
  EXPECT_EQ(notice.subject, "6 files arrived");
  EXPECT_EQ(notice.attributes & msgbase::kAttrLocal, 0);  // never sent out
  const std::vector<msgbase::CompleteMessage> netmail = messagesOf(0);
  ASSERT_EQ(netmail.size(), 1u);
  EXPECT_NE(netmail[0].text.find("a?[2Jb\r    is kept as "), std::string::npos) << netmail[0].text;
  EXPECT_NE(netmail[0].text.find("/files/list.1.txt\r"), std::string::npos) << netmail[0].text;
}

// What was set aside comes back in with --retry once the cause is mended, and
// only once.
TEST_F(ImportTest, RetryTakesBackWhatWasSetAsideOnce) {
  writeHostFile("in/00000001.pkt", packetBytes({echomailFrom("IT.CHAT", "a\r")}, "other"));
  writeHostFile("in/0000abcd.mo0", "PK\x03\x04 damaged");
  ImportSummary s = runImport();
  EXPECT_EQ(importSummaryText(s).rfind("areas 0, messages in 0, dupes 0, bad 0, packets 0, aside 2; 1 packet set aside: "
                                       "wrong packet password (from 2:332/100); 1 bundle set aside: damaged bundle: ", 0),
            0u) << importSummaryText(s);
  settings.retry = true;
  EXPECT_EQ(runImport().aside, 2);  // nothing mended yet: both stay aside, under the same names
  EXPECT_EQ(inbound(), (std::vector<std::string>{"00000001.pkt.bad", "0000abcd.mo0.bad"}));
  std::vector<msgbase::FriendRecord> friends = {msgbase::testing::definedFriend(kBoss)};
  friends[0].sessionPassword.assign("OTHER");  // the packet password too, as none of its own is set
  msgbase::testing::writeFriendTable(friends);
  s = runImport();
  EXPECT_EQ(s.packets, 1) << err.text();
  EXPECT_EQ(s.aside, 1);
  EXPECT_EQ(runImport().messages, 0);
  settings.retry = false;
  EXPECT_EQ(runImport().aside, 0);
  EXPECT_EQ(messagesOf(1).size(), 1u);
}

// A bundle that fills the disk stays for the next run once; filling it again,
// it is set aside with the reason, and --retry takes it in once there is room.
// A read of it that fails is no damage: it stays, whichever read it is.
TEST_F(ImportTest, ABundleThatFillsTheDiskGoesAsideAndOneThatCannotBeReadStays) {
  writeHostFile("member.pkt", packetBytes({echomailFrom("IT.CHAT", std::string(5000, 'b') + "\r")}));
  auto bundleInInbound = [] {
    ASSERT_TRUE(writeZipBundle(fs::absolute("in/0000abcd.mo0").string(), "0000beef.pkt", "member.pkt"));
  };
  bundleInInbound();
  auto onFullDisk = [&] {
    platform::testing::FileFaults full(platform::testing::FaultPlan::fullDisk(1000));
    return runImport();
  };
  ImportSummary s = onFullDisk();
  EXPECT_EQ(s.aside, 0);
  EXPECT_EQ(s.failed, 1);
  EXPECT_NE(importSummaryText(s).find("0000abcd.mo0: the disk is full; the bundle stays for the next run"),
            std::string::npos) << importSummaryText(s);
  s = onFullDisk();
  EXPECT_EQ(s.aside, 1);
  EXPECT_NE(importSummaryText(s).find("; 1 bundle set aside: it does not fit on the disk ("), std::string::npos)
      << importSummaryText(s);
  EXPECT_EQ(inbound(), std::vector<std::string>{"0000abcd.mo0.bad"});
  EXPECT_EQ(runImport().messages, 0);
  settings.retry = true;
  EXPECT_EQ(runImport().messages, 1);
  EXPECT_TRUE(inbound().empty());
  EXPECT_TRUE(fs::is_empty("in/.toss"));
  settings.retry = false;

  bundleInInbound();
  int reads = 0;
  {
    platform::testing::FileFaults count(platform::testing::FaultPlan::never());
    runImport();
    reads = count.count(platform::FileOperation::read);
  }
  for (int k = 1; k <= reads; ++k) {
    SCOPED_TRACE("read " + std::to_string(k) + " fails");
    bundleInInbound();
    {
      platform::testing::FileFaults faults(platform::testing::FaultPlan::failing(platform::FileOperation::read, k, true));
      const bool refused = msgbase::testing::refusalOf([&] { s = runImport(); }).has_value();
      if (!refused) {
        EXPECT_EQ(s.aside, 0);
      }
    }
    EXPECT_EQ(runImport().aside, 0);
    EXPECT_TRUE(inbound().empty());
  }
  EXPECT_EQ(messagesOf(1).size(), size_t(2 + reads));
}

// With no file handle left, or almost none, an import either does its work
// or fails with a reason: it never ends well having done nothing.
TEST_F(ImportTest, AnImportShortOfFileHandlesNeverEndsWellHavingDoneNothing) {
  for (int spare = 0; spare <= 8; ++spare) {
    SCOPED_TRACE(std::to_string(spare) + " file handles spare");
    const size_t before = messagesOf(1).size();
    writeHostFile("in/00000001.pkt", packetBytes({echomailFrom("IT.CHAT", "a\r")}));
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      const int lowest = ::dup(0);
      ::close(lowest);
      const rlimit limit{rlim_t(lowest + spare), rlim_t(lowest + spare)};
      ::setrlimit(RLIMIT_NOFILE, &limit);
      ImportSummary summary;
      const bool refused = msgbase::testing::refusalOf([&] { summary = runImport(); }).has_value();
      _exit(refused ? 1 : summary.aside || summary.failed ? 3 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const bool imported = messagesOf(1).size() == before + 1;
    if (WEXITSTATUS(status) == 0) {
      EXPECT_TRUE(imported && inbound().empty());
    }
    runImport();
    EXPECT_TRUE(inbound().empty());
  }
}

}  // namespace
}  // namespace exchange
