#include "msgbase/log.h"

#include <gtest/gtest.h>

#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;

// A base whose only setting that matters is its log, at 14:03:59 on 7 March 1994.
class LogTest : public ::testing::Test {
 protected:
  LogTest() {
    base.node.logFile.assign("POINT.LOG");
    base.now = testing::sampleTime;
  }
  // Runs one whole session, from opening to fatal error, and returns the log it left. The old file
  // is removed first, so each call starts with a new log.
  std::string fatalLogged(int8_t level, uint8_t style) {
    std::remove("POINT.LOG");
    base.node.logLevel = level;
    base.node.logStyle = style;
    openLog(base);
    try {
      fatalError(base, "Quorvex corrupted!");
    } catch (const platform::ProgramExit& exit) {
      EXPECT_EQ(exit.exitCode(), 1);
      EXPECT_EQ(exit.errorText(), "Quorvex corrupted!\a\n");
    }
    // The file can be read here because fatalError closes the log before it throws.
    return readHostFile("POINT.LOG");
  }
  // Declared before base so that it is destroyed after it, once the base has let go of its log
  // file.
  platform::testing::ScratchDir scratch;
  Base base;
};

TEST_F(LogTest, LineStylesAndLevelsOfAFatalError) {
  EXPECT_EQ(fatalLogged(3, 1),
            "---------- 07 Mar 1994 Quorvex 1.03\n"
            "  14:03:59 Log file created\n"
            "! 14:03:59 ***ERROR***ERROR***ERROR***\n"
            "! 14:03:59 Quorvex corrupted!\n"
            "  14:03:59 End.\n"
            "\n");
  EXPECT_EQ(fatalLogged(3, 0),
            "07 Mar 1994 14:03:59 Qvrx Log file created\n"
            "07 Mar 1994 14:03:59 Qvrx ***ERROR***ERROR***ERROR***\n"
            "07 Mar 1994 14:03:59 Qvrx Quorvex corrupted!\n"
            "07 Mar 1994 14:03:59 Qvrx End.\n"
            "\n");
  // Level 0: only the text of the error, not the banner.
  EXPECT_EQ(fatalLogged(0, 1),
            "---------- 07 Mar 1994 Quorvex 1.03\n"
            "! 14:03:59 Quorvex corrupted!\n"
            "\n");
  // A negative level logs nothing at all.
  EXPECT_EQ(fatalLogged(-1, 1), "---------- 07 Mar 1994 Quorvex 1.03\n\n");
}

TEST_F(LogTest, ExistingLogIsAppendedTo) {
  // The configured name is POINT.LOG, so appending here also depends on names matching without
  // regard to case.
  writeHostFile("point.log", "earlier\n");
  base.node.logLevel = 5;
  base.node.logStyle = 1;
  openLog(base);
  logLine(base, ' ', "Lastread for Mario Rossi is set to 1/4", 3);
  // Level 6 is above the logLevel of 5, so this line must be missing below.
  logLine(base, ' ', "too verbose", 6);
  closeLog(base);
  closeLog(base);  // a second close does nothing
  EXPECT_EQ(readHostFile("point.log"),
            "earlier\n"
            "---------- 07 Mar 1994 Quorvex 1.03\n"
            "  14:03:59 Lastread for Mario Rossi is set to 1/4\n"
            "  14:03:59 End.\n"
            "\n");
}

// Texts from mail (an area tag, a peer's words) are one line of the log, with
// no control byte that would act when the log is shown.
TEST_F(LogTest, EveryEntryIsOneLineWithoutControls) {
  base.node.logLevel = 3;
  base.node.logStyle = 1;
  openLog(base);
  logLine(base, ' ', "bad mail: unknown area X\x1B]0;t\x07\r\n! 14:00:00 forged\r\n", 3);
  closeLog(base);
  EXPECT_EQ(readHostFile("POINT.LOG"),
            "---------- 07 Mar 1994 Quorvex 1.03\n"
            "  14:03:59 Log file created\n"
            "  14:03:59 bad mail: unknown area X ]0;t   ! 14:00:00 forged\n"
            "  14:03:59 End.\n"
            "\n");
}

TEST_F(LogTest, WithoutALogFatalErrorsStillEndTheProgram) {
  // An empty name leaves the log closed, and the calls that follow have nowhere to write.
  base.node.logFile.assign("");
  openLog(base);
  logLine(base, ' ', "dropped", 0);
  try {
    fatalError(base, "", "7 is not a valid area number");
    FAIL() << "fatalError returned";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode(), 1);
    EXPECT_EQ(exit.errorText(), "7 is not a valid area number\a\n");
  }
}

}  // namespace
}  // namespace msgbase
