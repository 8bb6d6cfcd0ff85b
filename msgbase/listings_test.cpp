/*
 * Checks the listings by comparing their complete output with expected text, so a change in
 * spacing, wording or order fails a test. The fixture's base supplies the sample areas, addresses
 * and users, and each test changes just the fields it needs before listing. Output collects in the
 * fixture's out stream, so several calls in one test are compared as one text, in call order.
 */
#include "msgbase/listings.h"

#include <gtest/gtest.h>

#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"

namespace msgbase {
namespace {

class ListingsTest : public testing::SampleBaseTest {};

// Lists the same areas briefly and then with details; area 1 gets distinct values so that swapped
// arguments in the long format would show.
TEST_F(ListingsTest, Areas) {
  AreaRecord chat = areaRecord(base, 1);
  chat.killReceived = 1;
  chat.readLevel = 10;
  // Values above 9 prove that the flags print as lower-case hex digits: 12af.
  chat.readFlags = {1, 2, 0xA, 0xF};
  chat.writeLevel = 20;
  chat.writeFlags = {0, 0, 0, 3};
  chat.originIndex = 2;
  chat.akaIndex = 1;
  chat.notes.assign("SV:chat.txt");
  // The edited copy has to be stored back, because listAreas fetches the record again through
  // areaRecord.
  changeAreaRecord(base, 1, [&](AreaRecord& r) { r = chat; });

  // The brief listing gets a stream of its own, so the detailed text compared later does not begin
  // with it.
  testing::CapturedStream brief;
  base.out = brief.stream();
  listAreas(base, false);
  EXPECT_EQ(brief.text(),
            "Message areas:\n"
            "    0 : Matrix (or Netmail) (Tag: #NETMAIL)\n"
            "    1 : Italian chat (Tag: IT.CHAT)\n"
            "    2 : Linux users (Tag: LINUX.ITA)\n"
            "    3 : Private notes (Tag: #NOTES)\n"
            "   63 : Bad Messages (Tag: #BAD)\n");

  // Back to the fixture's stream before the second call; brief is local to this test.
  base.out = out.stream();
  listAreas(base, true);
  // Shared by the four areas left unchanged. Its last, empty line is the separator that follows
  // each detailed entry.
  std::string sampleDetails =
      "       200 msgs, 30 days, Leave/Rcvd, origin#0, address#0,\n"
      "       read at level 0 (flags=0000), write at 0 (flags=0000)\n"
      "       Notes: \n"
      "\n";
  EXPECT_EQ(out.text(),
            "Message areas:\n"
            "    0 : Matrix (or Netmail) (Tag: #NETMAIL)\n" + sampleDetails +
            "    1 : Italian chat (Tag: IT.CHAT)\n"
            "       200 msgs, 30 days, Kill/Rcvd, origin#2, address#1,\n"
            "       read at level 10 (flags=12af), write at 20 (flags=0003)\n"
            "       Notes: SV:chat.txt\n"
            "\n"
            "    2 : Linux users (Tag: LINUX.ITA)\n" + sampleDetails +
            "    3 : Private notes (Tag: #NOTES)\n" + sampleDetails +
            "   63 : Bad Messages (Tag: #BAD)\n" + sampleDetails);
}

// Fields not assigned here keep the fixture's values, which is why the temporary directory is
// blank and the log line shows level 3.
TEST_F(ListingsTest, Directories) {
  NodeConfig& n = base.node;
  n.inboundDir.assign("IN\\");
  n.outboundDir.assign("OUT\\");
  n.packerDir.assign("C:\\PACK\\");
  n.packerProgram.assign("PKARC.COM");
  n.packerArgs.assign("-a");
  n.attachDir.assign(".\\");
  // With the packing below, picks the last named case of each switch: 2 gives Binkley/TrapDoor and
  // 1 gives Static Packing.
  n.attachMailer = 2;
  n.attachPacking = 1;
  n.logFile.assign("point.log");
  // The "Re: " and robot request bits stay clear, to show that a skipped flag leaves no gap
  // between its neighbours. The last two bits turn the ^aREPLY line to "Don't put" and ^aMSGID to
  // 4.
  n.removeFlags = kRemoveKludges | kRemove4dInfo | kRemoveRobotAnswers | kNoReplyKludge | kMsgid4d;
  n.receiptFile.assign("RECEIPT.TXT");
  listDirectories(base);
  EXPECT_EQ(out.text(),
            "Configured directories:\n"
            "Quorvex    : MSG\\ (Size: TINY, 64 message areas)\n"
            "InBound    : IN\\\n"
            "OutBound   : OUT\\\n"
            "Packers    : C:\\PACK\\\n"
            "Temporary  : \n"
            "Packer     : PKARC.COM -a\n"
            "Attaches   : .\\ (Binkley/TrapDoor, Static Packing)\n"
            "Log file   : point.log (FroDo/D'B level 3)\n"
            "Remove     : Kludges 4D-info Robot answers \n"
            "^aREPLY    : Don't put\n"
            "^aMSGID    : 4 dimensions\n"
            "Ghostwriter: Quorvex GhostWriter\n"
            "Ret Receipt: RECEIPT.TXT\n"
            "See also LISTAREAS, LISTUSERS, LISTAKAS, LISTFRIENDS and LISTORIGINS\n");
}

// Runs the address listing once for each gateway state: defined with the ghostwriter, defined
// without it, and not defined.
TEST_F(ListingsTest, AddressesAndUsers) {
  NodeConfig& n = base.node;
  n.akas[4].address = {0, 0, 5, 0};  // in use: node set
  n.akas[5].address = {2, 0, 0, 3};  // unused: net and node 0
  n.fakeNet = 12345;
  n.gatewayFlags = kGatewayDefined | kGhostwriterForInternet;
  n.gatewayOut = {2, 332, 1};
  n.gatewayIn = {2, 332, 2};
  // Slots 1 and 2 stay empty, so the expected numbers go from 0 to 3.
  n.users[3].assign("Anna Verdi");
  listAddresses(base);
  listUsers(base);
  n.fakeNet = 0;
  n.gatewayFlags = kGatewayDefined;
  listAddresses(base);
  // The gateway numbers remain set; clearing the flags alone must hide them.
  n.gatewayFlags = 0;
  listAddresses(base);
  EXPECT_EQ(out.text(),
            "Addresses:\n"
            " 0 : 2:332/100.7@fidonet\n"
            " 4 : 0:0/5.0@\n"
            "Fakenet: 12345\n"
            "UUCP Outbound Gateway: 2:332/1    Inbound: 2:332/2\n"
            "Use ghostwriter also in Internet\n"
            "Users:\n"
            "0 : Mario Rossi\n"
            "3 : Anna Verdi\n"
            "Addresses:\n"
            " 0 : 2:332/100.7@fidonet\n"
            " 4 : 0:0/5.0@\n"
            "No fakenet used\n"
            "UUCP Outbound Gateway: 2:332/1    Inbound: 2:332/2\n"
            "Do not use Ghostwriter in Internet\n"
            "Addresses:\n"
            " 0 : 2:332/100.7@fidonet\n"
            " 4 : 0:0/5.0@\n"
            "No fakenet used\n"
            "No UUCP gateway defined\n");
}

}  // namespace
}  // namespace msgbase
