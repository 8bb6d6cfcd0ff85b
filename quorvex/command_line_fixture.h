// A scratch directory with a sample base on disk, not yet opened: each command
// line that a test runs opens it as the program does, with the output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/testing/test_base.h"
#include "quorvex/command.h"

namespace quorvex::testing {

class CommandLineTest : public ::testing::Test {
 protected:
  explicit CommandLineTest(std::vector<msgbase::testing::AreaSpec> areas = {}) : areas_(std::move(areas)) {}
  void SetUp() override { msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64), areas_); }

  int run(const Arguments& words) {
    msgbase::Base base;
    base.out = out.stream();
    base.err = err.stream();
    return runCommandLine(base, words);
  }

  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream out;
  msgbase::testing::CapturedStream err;

 private:
  std::vector<msgbase::testing::AreaSpec> areas_;
};

}  // namespace quorvex::testing
