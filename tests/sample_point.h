// A small point made in the current directory the way the installer makes one,
// through quorvex's own commands, for the reliability sweeps: a tiny base with
// netmail, two echo areas and a local area, three messages, a friend, a
// routing rule, and the reader's settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "msgbase/testing/test_base.h"
#include "platform/testing/scratch_dir.h"
#include "quorvex/command.h"

namespace reliability {

// Runs one command line in-process with its output on `out`; the exit code,
// and the error text when the command ended the program.
struct CommandOutcome {
  int code = 0;
  std::string errorText;
};
CommandOutcome runQuorvex(const quorvex::Arguments& words, std::FILE* out);

// Makes the point ("NodeInfo.Cfg", "msg\", "Vellumor.Cfg", the text file
// "msgtmp") in the current directory; false with a message on `out` when a
// command failed.
bool makeSamplePoint(std::FILE* out);

// What the check may find after a write that was stopped half-way (killed,
// or failing for good so that it could not be undone): a text record that no
// index record names yet, or the unfinished end of a text file.
bool leftByAStoppedWrite(const std::string& finding);

// A test on the sample point, made in "point" of an in-memory scratch
// directory (the current directory while the test runs) and kept as it was
// made in "../template", so that restore() can put it back.
class SamplePointTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void restore();
  CommandOutcome run(const quorvex::Arguments& words) { return runQuorvex(words, devNull_.stream()); }

  platform::testing::ScratchDir scratch_{platform::testing::ScratchDir::InMemory{}};
  msgbase::testing::CapturedStream devNull_;
};

}  // namespace reliability
