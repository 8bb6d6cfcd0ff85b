// A test over the exchange point of exchange_point.h in a scratch directory,
// with its attach directory "attach", its output captured and the sample
// clock, and exports killed at every step: for the tests of file attaches and
// requests.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "exchange/export.h"
#include "exchange/testing/exchange_point.h"
#include "platform/testing/file_faults.h"

namespace exchange::testing {

class FilePointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makePoint(base);
    base.out = base.err = out.stream();
    base.now = msgbase::testing::sampleTime;
    here = std::filesystem::current_path().string();
    platform::testing::makeHostDir("attach");
  }
  // A netmail to the boss written here, with the attributes given and Private.
  int netmailToBoss(const std::string& subject, uint16_t attributes, const std::string& body = "") {
    return postAtPoint(base, 0, body, subject, "Boss Sysop", kBoss, uint16_t(msgbase::kAttrPrivate | attributes));
  }
  uint16_t status(int n) { return storedMessage(base, 0, n).status; }

  // Exports the point as it stands in a child killed before its file
  // operation k, for every k an export of it makes, each time from the point
  // as it was; after each kill `afterwards` runs in the point the child left.
  void exportKilledAtEveryStep(const std::function<void()>& afterwards) {
    namespace fs = std::filesystem;
    msgbase::closeAreaTable(base);
    const std::string kept = here + ".kept";
    fs::copy(here, kept, fs::copy_options::recursive);
    auto restore = [&] {
      for (const auto& e : fs::directory_iterator(here)) fs::remove_all(e.path());
      fs::copy(kept, here, fs::copy_options::recursive);
    };
    int total = 0;
    {
      platform::testing::FileFaults count(platform::testing::FaultPlan::never());
      exportAnew();
      total = count.total();
    }
    ASSERT_GT(total, 0);
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("killed before file operation " + std::to_string(k) + " of " + std::to_string(total));
      restore();
      std::fflush(nullptr);
      const pid_t child = ::fork();
      if (child == 0) {
        platform::testing::FileFaults kill(platform::testing::FaultPlan::killAt(k));
        exportAnew();
        ::_exit(0);
      }
      int wait = 0;
      ::waitpid(child, &wait, 0);
      EXPECT_TRUE(WIFSIGNALED(wait));
      afterwards();
    }
    fs::remove_all(kept);
  }
  // An export with a base of its own, as another run of the program.
  ExportSummary exportAnew() {
    msgbase::Base run;
    run.out = run.err = out.stream();
    msgbase::openBase(run, msgbase::kWholeBase);
    ExportSummary summary = exportMail(run, {});
    msgbase::closeAreaTable(run);
    return summary;
  }

  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream out;
  msgbase::Base base;
  std::string here;  // the point's directory
};

}  // namespace exchange::testing
