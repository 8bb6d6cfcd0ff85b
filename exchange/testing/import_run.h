// A test of the import on the sample point of exchange_point.h: one packet
// written into the inbound and imported by a run of its own, as the program
// runs it, its output captured.
#pragma once

#include <gtest/gtest.h>

#include "exchange/import.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/testing/refusal.h"

namespace exchange::testing {

class ImportRunTest : public ::testing::Test {
 protected:
  void SetUp() override { makePoint(base); }

  ImportSummary importPacket(const std::vector<PackedMessage>& mail, const msgbase::NetAddress& from = kBoss) {
    platform::testing::writeHostFile("in/00000001.pkt", packetBytes(mail, kSessionPassword, from));
    msgbase::Base run;
    run.err = err.stream();
    run.out = err.stream();
    msgbase::openBase(run, msgbase::kWholeBase);
    msgbase::openLog(run);
    ImportSummary summary = importMail(run, {});
    msgbase::closeAreaTable(run);
    msgbase::closeLog(run);
    return summary;
  }

  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream err;
  msgbase::Base base;
};

}  // namespace exchange::testing
