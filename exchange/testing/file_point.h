// A test over the exchange point of exchange_point.h in a scratch directory,
// with its attach directory "attach", its output captured and the sample
// clock: for the tests of file attaches and requests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exchange/testing/exchange_point.h"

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

  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream out;
  msgbase::Base base;
  std::string here;  // the point's directory
};

}  // namespace exchange::testing
