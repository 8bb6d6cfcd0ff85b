/*
 * Runs the nodelist command on small lists written into the test's directory and checks its exit
 * codes, its messages and the index that results. The lists come from kWeek268 through
 * makeNodelist, which gives each its first line, and writeWeek275Difference derives the following
 * week from them. After a run the tests look addresses up through a freshly opened base, so they
 * see what was stored on disk and not what the command held in memory. The order of the runs
 * matters: a difference needs the list compiled before it.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "exchange/bundle.h"
#include "msgbase/base.h"
#include "msgbase/nodelist_index.h"
#include "msgbase/testing/nodelists.h"
#include "msgbase/testing/program_exit_of.h"
#include "platform/dos_file.h"
#include "quorvex/command_line_fixture.h"

namespace quorvex {
namespace {

using msgbase::testing::makeNodelist;
using platform::testing::writeHostFile;

// The order counts: writeWeek275Difference replaces the line at index 3, and its copy count takes
// the three before it. These four lines and the one point of POINTS.TXT make the 5 entries the
// first test expects.
const std::vector<std::string> kWeek268 = {
    "Zone,2,Europe,Somewhere,Zone_Coordinator,000-0-0-0,300,CM",
    "Host,332,Milano_Net,Milano,Anna_Verdi,-Unpublished-,300,CM",
    ",504,Dragon_BBS,Milano,Mario_Rossi,39-2-123456,9600,CM,XA",
    ",505,Old_Node,Lodi,Old_Sysop,-Unpublished-,300",
};

// The week after kWeek268: node 505 goes, 506 comes. Writes the difference
// from `nodes` (the list of day 268) as "NODEDIFF.275".
void writeWeek275Difference(const std::string& nodes) {
  std::vector<std::string> week275 = kWeek268;
  week275[3] = ",506,New_Node,Pavia,New_Sysop,-Unpublished-,300";
  const std::string next = makeNodelist("Nodelist for Friday, October 2, 2026", 275, week275);
  // A difference opens with the first line of the list it edits, then gives its steps. D1 and A1
  // replace that first line with the new one; C3 copies the zone, the host and node 504; the last
  // D1 drops 505 and A1 adds 506. A line more or less in kWeek268 would need other counts here.
  writeHostFile("NODEDIFF.275", msgbase::testing::firstLineOf(nodes) + "\r\nD1\r\nA1\r\n" +
                                    msgbase::testing::firstLineOf(next) + "\r\nC3\r\nD1\r\nA1\r\n" + week275[3] +
                                    "\r\n");
}

class NodelistCommandTest : public testing::CommandLineTest {
 protected:
  // Opens the base and the index anew at each call, so a lookup shows what the last run left on
  // disk. It also sets `day` as a side effect; without an index it returns nothing and `day` keeps
  // its earlier value.
  std::optional<msgbase::NodeInfo> lookUp(msgbase::NetAddress address) {
    msgbase::Base base;
    msgbase::openBase(base, msgbase::kWholeBase);
    std::optional<msgbase::NodelistIndex> index = msgbase::NodelistIndex::open(base);
    if (!index) return std::nullopt;
    day = index->day();
    return index->find(address);
  }
  // The day of the index as the last successful opening in lookUp found it; -1 until then.
  int day = -1;
};

TEST_F(NodelistCommandTest, CompilesAnArchivedNodelistAndAPointListThenAppliesTheWeeksDifference) {
  const std::string nodes = makeNodelist("Nodelist for Friday, September 25, 2026", 268, kWeek268);
  writeHostFile("NODELIST.268", nodes);
  ASSERT_TRUE(exchange::writeZipBundle("NODELIST.Z68", "NODELIST.268", "NODELIST.268"));
  writeHostFile("POINTS.TXT", makeNodelist("Points", 268, {"Boss,2:332/504", ",7,Casa,Milano,Giulia_Neri,-,300"}));
  EXPECT_EQ(run({"nodelist", "NODELIST.Z68", "POINTS.TXT"}), 0) << err.text();
  EXPECT_EQ(out.text(), "quorvex nodelist: 5 entries compiled, nodelist of day 268\n");
  ASSERT_TRUE(lookUp({2, 332, 504, 7}));
  EXPECT_EQ(lookUp({2, 332, 504, 7})->sysop, "Giulia Neri");
  EXPECT_EQ(day, 268);

  // The next week's difference alone; the point list compiled before stays.
  writeWeek275Difference(nodes);
  // The captured output grows from run to run, so the length before this one marks where its own
  // lines begin.
  const size_t before = out.text().size();
  EXPECT_EQ(run({"nodelist", "NODEDIFF.275"}), 0) << err.text();
  EXPECT_EQ(out.text().substr(before),
            "quorvex nodelist: NODEDIFF.275: the nodelist is now of day 275\n"
            "quorvex nodelist: 5 entries compiled, nodelist of day 275\n");
  // The count stays at 5 because one node went and one came; only these lookups tell that 505 was
  // really exchanged for 506.
  EXPECT_FALSE(lookUp({2, 332, 505, 0}));
  EXPECT_TRUE(lookUp({2, 332, 506, 0}));
  EXPECT_TRUE(lookUp({2, 332, 504, 7}));
  EXPECT_EQ(day, 275);

  // The same difference again edits a list that is no longer there: refused,
  // and the index stays.
  EXPECT_EQ(run({"nodelist", "NODEDIFF.275"}), 1);
  EXPECT_NE(err.text().find("NODEDIFF.275: it does not apply to the nodelist of day 275 (it edits day 268)"),
            std::string::npos)
      << err.text();
  EXPECT_TRUE(lookUp({2, 332, 506, 0}));
}

// A plain nodelist is kept as a second name of the file given, not copied;
// the kept list serves the week's difference after the file given is gone.
TEST_F(NodelistCommandTest, APlainNodelistIsKeptAsTheFileGiven) {
  const std::string nodes = makeNodelist("Nodelist for Friday, September 25, 2026", 268, kWeek268);
  writeHostFile("NODELIST.268", nodes);
  ASSERT_EQ(run({"nodelist", "NODELIST.268"}), 0) << err.text();
  EXPECT_TRUE(platform::sameHostFile("NODELIST.268", "msg/NodeList.Txt"));
  // The second run is given a file that is already the kept list itself. The contents compared
  // below show that keeping it again neither empties nor cuts it.
  ASSERT_EQ(run({"nodelist", "NODELIST.268"}), 0) << err.text();
  EXPECT_EQ(platform::testing::readHostFile("msg/NodeList.Txt"), nodes);
  // Removes only the one name; the contents stay reachable as msg/NodeList.Txt, which the
  // difference below then edits.
  std::remove("NODELIST.268");

  writeWeek275Difference(nodes);
  EXPECT_EQ(run({"nodelist", "NODEDIFF.275"}), 0) << err.text();
  EXPECT_TRUE(lookUp({2, 332, 506, 0}));
  // A difference is given as plain text too, but what must be kept is the list it results in, not
  // the difference.
  EXPECT_FALSE(platform::sameHostFile("NODEDIFF.275", "msg/NodeList.Txt"));
}

TEST_F(NodelistCommandTest, AWrongCheckValueIsToldAndAnUnreadableFileCompilesNothing) {
  // The last argument puts 12345 in the first line in place of the value makeNodelist would state.
  // Exit code 3 and the lookup of node 504 together show that the list was compiled nevertheless.
  writeHostFile("NODELIST.268", makeNodelist("Nodelist", 268, kWeek268, uint16_t(12345)));
  EXPECT_EQ(run({"nodelist", "NODELIST.268"}), 3);
  EXPECT_NE(out.text().find("NODELIST.268: the first line states the check value 12345, the list gives "),
            std::string::npos)
      << out.text();
  EXPECT_TRUE(lookUp({2, 332, 504, 0}));

  // The first four bytes are the signature of a ZIP entry, so the file is taken for an archive and
  // fails as a damaged one, not as a list with odd lines.
  writeHostFile("NODELIST.Z75", "PK\x03\x04 not really an archive");
  // The readable list stands first on purpose: the run must still end at the second file, before
  // anything is compiled.
  const auto damaged = msgbase::testing::programExitOf([&] { run({"nodelist", "NODELIST.268", "NODELIST.Z75"}); });
  EXPECT_EQ(damaged.first, 1);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the archive error open.
  EXPECT_EQ(damaged.second.rfind("quorvex nodelist: NODELIST.Z75: damaged archive: ", 0), 0u) << damaged.second;
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"nodelist", "MISSING.TXT"}); }),
            std::pair(1, std::string("quorvex nodelist: MISSING.TXT: it cannot be opened; nothing was compiled\n")));
  EXPECT_EQ(day, 268);
}

}  // namespace
}  // namespace quorvex
