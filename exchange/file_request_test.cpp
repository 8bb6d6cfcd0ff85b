// File and update requests through the export: the names of the subject in
// the friend's request file, with a flow file to start the call, and the
// netmail marked sent without going out as mail.
#include "exchange/file_request.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>

#include "exchange/export.h"
#include "exchange/secret_files.h"
#include "exchange/testing/file_point.h"
#include "msgbase/message_index.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
namespace fs = std::filesystem;

class FileRequestTest : public FilePointTest {
 protected:
  int request(const std::string& subject, uint16_t flags = msgbase::kAttrFileRequest) {
    return netmailToBoss(subject, flags);
  }
};

TEST_F(FileRequestTest, TheSubjectBecomesRequestLines) {
  writeHostFile("attach/NODELIST.ZIP", "old copy");
  struct utimbuf times {1700000000, 1700000000};
  ASSERT_EQ(::utime("attach/NODELIST.ZIP", &times), 0);
  struct Case {
    std::string subject;
    bool update;
    std::vector<std::string> lines;
    std::string problem;
  } cases[] = {
      {"FILES  nodelist.zip !Sesamo\t*.TXT", false, {"FILES", "nodelist.zip !Sesamo", "*.TXT"}, ""},
      {"nodelist.zip !pw NEWFILE", true, {"nodelist.zip !pw +1700000000", "NEWFILE"}, ""},
      {"NODELIST.* nodelist.zip", true, {"NODELIST.*", "nodelist.zip +1700000000"}, ""},
      {"!pw FILES", false, {}, "a password without a file name"},
      {"FILES !a !b", false, {}, "a password without a file name"},
      {"FILES\r+1 !x", false, {}, "control characters in a file name"},
      {"  ", false, {}, "no file named in the subject"},
  };
  for (const Case& c : cases) {
    FileRequest r = fileRequest(base, c.subject, c.update);
    EXPECT_EQ(r.lines, c.lines) << c.subject;
    EXPECT_EQ(r.problem, c.problem) << c.subject;
  }
}

TEST_F(FileRequestTest, TheExportWritesTheRequestFileOnceAndMarksTheNetmailSent) {
  request("FILES !Sesamo");
  request("NODELIST.ZIP", msgbase::kAttrFileUpdateRequest | msgbase::kAttrCrash);
  request("!orphan");
  ExportSummary s = exportMail(base, {});
  EXPECT_EQ(exportSummaryText(s), "areas 1, messages out 2, packets 0, unrouted 0, failed 0, held 1 (message 2 of "
                                  "area 0: a password without a file name)");
  EXPECT_EQ(readHostFile("out/014c0064.req"), "FILES !Sesamo\nNODELIST.ZIP\n");
  // It holds the files' passwords: the user's alone, and the check says so when others may read it.
  EXPECT_EQ(fs::status("out/014c0064.req").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  auto warned = [&] {
    std::vector<std::string> open = secretFilesReadableByOthers(base);
    return std::find(open.begin(), open.end(), "out/014c0064.req") != open.end();
  };
  EXPECT_FALSE(warned());
  fs::permissions("out/014c0064.req", fs::perms::others_read, fs::perm_options::add);
  EXPECT_TRUE(warned());
  fs::permissions("out/014c0064.req", fs::perms::others_read, fs::perm_options::remove);
  // A flow file of each flavour starts the call; no mail goes with it.
  EXPECT_EQ(readHostFile("out/014c0064.flo"), "");
  EXPECT_TRUE(fs::exists("out/014c0064.clo"));
  EXPECT_FALSE(fs::exists("out/014c0064.out") || fs::exists("out/014c0064.cut"));
  EXPECT_TRUE(status(0) & msgbase::kStatusSent);
  EXPECT_TRUE(status(1) & msgbase::kStatusSent);
  EXPECT_FALSE(status(2) & msgbase::kStatusSent);

  // A run stopped before the marks wrote the lines already: they are not written twice.
  request("FILES !Sesamo");
  request("OTHER");
  s = exportMail(base, {});
  EXPECT_EQ(readHostFile("out/014c0064.req"), "FILES !Sesamo\nNODELIST.ZIP\nOTHER\n");
  EXPECT_TRUE(status(3) & msgbase::kStatusSent);
}

TEST_F(FileRequestTest, AnExportKilledAtAnyStepRequestsOnceWhenRunAgain) {
  request("FILES !Sesamo NODELIST.ZIP");
  exportKilledAtEveryStep([&] {
    exportAnew();
    EXPECT_EQ(readHostFile("out/014c0064.req"), "FILES !Sesamo\nNODELIST.ZIP\n");
    EXPECT_EQ(readHostFile("out/014c0064.flo"), "");
    EXPECT_TRUE(status(0) & msgbase::kStatusSent);
  });
}

}  // namespace
}  // namespace exchange
