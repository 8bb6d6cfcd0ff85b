// A small point made in the current directory the way the installer makes one,
// through quorvex's own commands, for the reliability sweeps: a tiny base with
// netmail, two echo areas and a local area, three messages, a friend, a
// routing rule, and the reader's settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "msgbase/base_check.h"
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

// The mail exchange on the sample point, made after makeSamplePoint: the
// inbound "in" and the outbound "out", the echo areas 1 and 2 linked to the
// boss (friend 0, with a session password), the bad-mail area 4, an
// echomail tossed into area 1 already, and in the inbound what the boss sent:
// a packet with echomail for both areas (a dupe of one in the packet, a dupe
// of the one in the base, a reply), netmail for the point's user and echomail
// for an area the point does not have, then a ZIP bundle holding a second
// packet with more of each. False with a message on `out` when a step failed.
bool makeExchangePoint(std::FILE* out);
// The messages each area holds once the inbound is tossed, and the number of
// messages an export of the sample point sends (its two echomails and its
// netmail, all routed through the boss).
constexpr int kAreasWithMail = 5;
constexpr int kMessagesAfterImport[kAreasWithMail] = {3, 5, 2, 0, 1};
constexpr int kMessagesExported = 3;

// What the exchange left, read back: the messages of each area, the MSGIDs of
// the mail waiting in the outbound to be sent (in bundles its flow files list
// and in raw packets, each as often as it is there), the local messages not
// marked sent, and the files that a finished run leaves nowhere (work files of
// the toss or the export, busy flags, packets set aside).
struct ExchangeState {
  std::vector<int> messages;  // per area, 0 to kAreasWithMail - 1
  std::multiset<std::string> outboundMsgids;
  int unsentLocalMail = 0;
  std::vector<std::string> leftovers;
  std::string error;  // the base could not be opened
};
ExchangeState exchangeState(std::FILE* out);
// The test failures of a state that is not what a finished import (every
// area with its fixture's messages, nothing left behind) or a finished export
// (no unsent mail, each message once in the outbound, nothing left there) leaves.
void expectImportFinished(const ExchangeState& state);
void expectExportFinished(const ExchangeState& state, int waitingBefore = 0);
// Makes the boss a friend without a packer, so that the export writes raw
// packets, and puts a packet of one message in the outbound that waits for
// the mailer: the export's mail joins it.
bool makeRawPacketExport(std::FILE* out);

// What the check may find after a write that was stopped half-way (killed,
// or failing for good so that it could not be undone): a text record that no
// index record names yet, or the unfinished end of a text file.
bool leftByAStoppedWrite(const msgbase::CheckFinding& finding);

// A test on the sample point, made in "point" of an in-memory scratch
// directory (the current directory while the test runs) and kept as it was
// made in "../template", so that restore() can put it back.
class SamplePointTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void restore();
  // Keeps the point as it is now as the one restore() puts back.
  void keepAsTemplate();
  CommandOutcome run(const quorvex::Arguments& words) { return runQuorvex(words, devNull_.stream()); }

  platform::testing::ScratchDir scratch_{platform::testing::ScratchDir::InMemory{}};
  msgbase::testing::CapturedStream devNull_;
};

}  // namespace reliability
