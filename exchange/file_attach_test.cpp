// File attaches through the export: the netmail in the packet, its files in
// the flow file of the same flavour, and attaches whose files are not there
// held back and named.
#include "exchange/file_attach.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "exchange/binkd_paths.h"
#include "exchange/export.h"
#include "exchange/outbound.h"
#include "exchange/packet_placing.h"
#include "exchange/testing/file_point.h"
#include "msgbase/friends.h"
#include "msgbase/message_index.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
namespace fs = std::filesystem;

class FileAttachTest : public FilePointTest {
 protected:
  int attach(const std::string& subject, uint16_t more = 0) {
    return netmailToBoss(subject, uint16_t(msgbase::kAttrFileAttached | more), "Ecco i file\n");
  }
  bool sent(int n) { return status(n) & msgbase::kStatusSent; }

  // Every file under a directory by its path there, with its bytes.
  static std::map<std::string, std::string> filesUnder(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(directory))
      if (e.is_regular_file()) files[fs::relative(e.path(), directory).string()] = readHostFile(e.path().string());
    return files;
  }
  // What poll does in a point that was copied: the paths of its flow files
  // under the directory they were written in move under this one.
  void movePathsOfFlowFiles(const std::string& from) {
    for (const auto& e : fs::directory_iterator("out"))
      if (e.path().extension().string().ends_with("lo"))
        writeHostFile(e.path().string(), flowTextMoved(readHostFile(e.path().string()), from, fs::current_path().string()));
  }

  // An attach exported with a run stopped before each of its file
  // operations, the point then copied as `cp -a` copies it and the export
  // run in the copy, with poll's moving of the flow files' paths before or
  // after it: the copy sends the netmail, lists its files and its bundle
  // once by their paths in the copy, and the original stays as the stopped
  // run left it.
  void copiedAfterEveryStop() {
    writeHostFile("attach/a.zip", "a");
    writeHostFile("attach/b.zip", "b");
    attach("a.zip ^b.zip");
    exportKilledAtEveryStep([&] {
      const std::map<std::string, std::string> original = filesUnder(here);
      for (bool pollFirst : {false, true}) {
        SCOPED_TRACE(pollFirst ? "poll first" : "export first");
        const std::string copy = here + ".copy";
        fs::remove_all(copy);
        ASSERT_EQ(std::system(("cp -a " + here + " " + copy).c_str()), 0);
        fs::current_path(copy);
        if (pollFirst) movePathsOfFlowFiles(here);
        exportAnew();
        if (!pollFirst) movePathsOfFlowFiles(here);
        std::multiset<std::string> listed;
        for (const auto& e : fs::directory_iterator("out"))
          if (e.path().extension().string().ends_with("lo"))
            for (const std::string& line : flowFileLines(e.path().string())) listed.insert(line);
        std::multiset<std::string> expected = {copy + "/attach/a.zip", "^" + copy + "/attach/b.zip"};
        for (const auto& e : fs::directory_iterator("out"))
          if (e.path().extension() != ".flo" && e.path().extension() != ".out")
            expected.insert("^" + fs::absolute(e.path()).lexically_normal().string());
        EXPECT_EQ(listed, expected);
        if (fs::exists("out/014c0064.out")) {
          EXPECT_EQ(readPacket(readHostFile("out/014c0064.out")).size(), 1u);
        }
        msgbase::Base run;
        msgbase::openBase(run, msgbase::kWholeBase);
        EXPECT_TRUE(storedMessage(run, 0, 0).status & msgbase::kStatusSent);
        msgbase::closeAreaTable(run);
        fs::current_path(here);
        fs::remove_all(copy);
        EXPECT_EQ(filesUnder(here), original);
      }
    });
  }
};

TEST_F(FileAttachTest, TheFilesGoInTheFlowFileOfTheNetmailsFlavourAndStay) {
  writeHostFile("attach/Report.zip", "PK report");
  platform::testing::makeHostDir("docs");
  writeHostFile("docs/notes.txt", "notes");
  writeHostFile("old.log", "log");
  attach("report.zip ^docs/notes.txt #" + here + "/old.log");
  attach("report.zip", msgbase::kAttrCrash);

  ExportSummary s = exportMail(base, {});
  EXPECT_EQ(exportSummaryText(s), "areas 1, messages out 2, packets 2, unrouted 0, failed 0");
  std::vector<PackedMessage> normal = readPacket(readHostFile("out/014c0064.out"));
  ASSERT_EQ(normal.size(), 1u);
  EXPECT_EQ(normal[0].subject, "Report.zip notes.txt old.log");  // the names the boss receives
  EXPECT_EQ(normal[0].attributes & msgbase::kAttrFileAttached, msgbase::kAttrFileAttached);
  EXPECT_EQ(readHostFile("out/014c0064.flo"),
            here + "/attach/Report.zip\n^" + here + "/docs/notes.txt\n#" + here + "/old.log\n");
  EXPECT_EQ(readHostFile("out/014c0064.clo"), here + "/attach/Report.zip\n");
  ASSERT_EQ(readPacket(readHostFile("out/014c0064.cut")).size(), 1u);
  EXPECT_TRUE(sent(0) && sent(1));
  // The user's files are the mailer's to delete or cut, after sending; the base keeps the subject as typed.
  EXPECT_EQ(readHostFile("docs/notes.txt"), "notes");
  EXPECT_EQ(readHostFile("old.log"), "log");
  EXPECT_EQ(storedMessage(base, 0, 0).subject, "report.zip ^docs/notes.txt #" + here + "/old.log");
}

TEST_F(FileAttachTest, AnAttachWithAFileMissingIsHeldAndNamedUntilTheFileIsThere) {
  writeHostFile("attach/a.txt", "a");
  attach("a.txt b.txt");
  postAtPoint(base, 0, "Solo testo\n", "Ciao", "Boss Sysop", kBoss, msgbase::kAttrPrivate);

  ExportSummary s = exportMail(base, {});
  EXPECT_EQ(exportSummaryText(s),
            "areas 1, messages out 1, packets 1, unrouted 0, failed 0, held 1 (message 0 of area 0: b.txt missing)");
  EXPECT_FALSE(sent(0));
  EXPECT_TRUE(sent(1));
  EXPECT_FALSE(fs::exists("out/014c0064.flo"));

  writeHostFile("attach/b.txt", "b");
  fs::remove("out/014c0064.out");
  s = exportMail(base, {});
  EXPECT_EQ(exportSummaryText(s), "areas 1, messages out 1, packets 1, unrouted 0, failed 0");
  EXPECT_TRUE(sent(0));
  EXPECT_EQ(readHostFile("out/014c0064.flo"), here + "/attach/a.txt\n" + here + "/attach/b.txt\n");
}

TEST_F(FileAttachTest, AnExportKilledAtAnyStepSendsTheNetmailAndItsFilesOnceWhenRunAgain) {
  writeHostFile("attach/a.zip", "a");
  writeHostFile("attach/b.zip", "b");
  attach("a.zip ^b.zip");
  exportKilledAtEveryStep([&] {
    exportAnew();
    EXPECT_EQ(readPacket(readHostFile("out/014c0064.out")).size(), 1u);
    EXPECT_EQ(readHostFile("out/014c0064.flo"), here + "/attach/a.zip\n^" + here + "/attach/b.zip\n");
    EXPECT_TRUE(sent(0));
    for (const auto& e : fs::directory_iterator("out"))
      EXPECT_TRUE(e.path().extension() == ".out" || e.path().extension() == ".flo") << e.path();
  });
}

TEST_F(FileAttachTest, AStoppedPlacingListsTheFilesItHadNotListedOnce) {
  // As a run leaves it when stopped after placing its raw packet: the note, no NAME.pkt.part.
  attach("x.zip");
  const std::string flow = here + "/out/014c0064.flo";
  SentMarks marks{"", "", {{0, 0, false}}, flow, {here + "/attach/x.zip", "^" + here + "/attach/y.zip"}, here};
  ASSERT_TRUE(writeSentMarks("out/6b27a0e4.pkt.sent", marks));
  writeHostFile("out/014c0064.flo", here + "/attach/x.zip\n");  // listed before the stop

  std::vector<Peer> peers = loadPeers(base);
  PacketPlacing placing{base, 0, [](const std::string&) {}, [] { return 1u; }};
  EXPECT_EQ(finishStoppedExports(placing, peers), 0);
  EXPECT_EQ(readHostFile("out/014c0064.flo"), here + "/attach/x.zip\n^" + here + "/attach/y.zip\n");
  EXPECT_TRUE(sent(0));
  EXPECT_FALSE(fs::exists("out/6b27a0e4.pkt.sent"));
}

TEST_F(FileAttachTest, APointCopiedAfterAStoppedExportFinishesItInTheCopy) { copiedAfterEveryStop(); }

TEST_F(FileAttachTest, APointCopiedAfterAStoppedBundledExportFinishesItInTheCopy) {
  msgbase::setFriend(base, 0, kBoss, "ZIP", "", std::nullopt);
  copiedAfterEveryStop();
}

}  // namespace
}  // namespace exchange
