/*
 * Checks the nodelist code from list text to index file on one small node list and one point list.
 * The text tests put the lists through the header, parsing, kind and difference functions. The
 * index tests write the entries of both lists into one index in a sample base, open it and look
 * entries up by address and by sysop, then damage the file and expect it to be refused. The two
 * lists are shared, so a changed line there alters the addresses, counts and difference commands
 * expected further down.
 */
#include <gtest/gtest.h>

#include "msgbase/base.h"
#include "msgbase/nodelist_index.h"
#include "msgbase/nodelist_text.h"
#include "msgbase/testing/nodelists.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_path.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using testing::makeNodelist;

// Eleven lines make nine entries: the comment is passed over, and the Down line has three of the
// seven fields needed and is counted as skipped. Point,1 follows Pvt,7 with no Boss line before
// it, so it must come out as 2:332/7.1. The Hub line ends with the comma after its speed, which
// must give empty flags.
const std::vector<std::string> kNodeLines = {
    "Zone,2,Europe,Somewhere,Zone_Coordinator,000-0-0-0,300,CM,IBN",
    ";S a comment between the entries",
    "Region,33,Italy,Roma,Region_Coordinator,39-6-000000,9600,CM",
    "Host,332,Milano_Net,Milano,Anna_Verdi,-Unpublished-,300,CM,INA:net332.example",
    ",504,Dragon_BBS,Milano,Mario_Rossi,39-2-123456,9600,CM,XA,IBN",
    "Hub,100,Hub_System,Monza,Luca_Rossi,-Unpublished-,300,",
    "Pvt,7,Quiet,Lodi,Paola_Rossi,-Unpublished-,300",
    "Point,1,Point_One,Milano,Piero_Bianchi,-Unpublished-,300,IBN",
    "Down,8,Gone",  // too few fields
    "Host,333,Torino_Net,Torino,Sara_Gialli,-Unpublished-,300,CM",
    ",1,Sysop_Only,Torino,Sysop,-Unpublished-,300",
};

// There is no Zone or Host line here, so zone, net and node of the points come from the Boss lines
// alone.
const std::vector<std::string> kPointLines = {
    "Boss,2:332/504",
    ",1,Casa,Milano,Giulia_Neri,-Unpublished-,300,XA",
    ",2,Ufficio,Milano,Marco_Neri,-Unpublished-,300",
    "Boss,2:333/1",
    ",5,Lab,Torino,Rita_Rossi,-Unpublished-,300",
};

std::string lfOnly(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

TEST(NodelistText, TheFirstLineStatesTheDayAndTheCheckValue) {
  const std::string list = makeNodelist("FidoNet Nodelist for Friday, October 2, 2026", 275, kNodeLines);
  const ListHeader header = readListHeader(list);
  EXPECT_EQ(testing::bitwiseCrc16("123456789"), 0x31C3);  // the polynomial's published check value
  EXPECT_EQ(header.day, 275);
  ASSERT_TRUE(header.stated);
  EXPECT_TRUE(header.matches());
  // The bitwise value runs from the byte after the first LF to just before the last byte, the EOF
  // byte, which does not count; hence the 2 taken off the size.
  EXPECT_EQ(header.computed, testing::bitwiseCrc16(list.substr(list.find('\n') + 1, list.size() - list.find('\n') - 2)));
  // Lines ending LF alone are counted as if they ended CR LF; an EOF byte
  // may be missing.
  EXPECT_EQ(nodelistCrc(lfOnly(list)), header.computed);
  EXPECT_EQ(nodelistCrc(list.substr(0, list.size() - 1)), header.computed);
  // One changed byte, or a wrong stated value, no longer matches.
  std::string edited = list;
  // 'D' and 'd' differ in a single bit, and a CRC finds every single-bit error.
  edited[edited.find("Dragon")] = 'd';
  EXPECT_FALSE(readListHeader(edited).matches());
  // The first line has no part in the computed value, so the title may differ; flipping the lowest
  // bit makes the stated value wrong for certain.
  EXPECT_FALSE(readListHeader(makeNodelist("x", 1, kNodeLines, uint16_t(header.computed ^ 1))).matches());
  EXPECT_FALSE(readListHeader(";A no check value here\r\n,1,a,b,c,d,300\r\n").stated);
}

TEST(NodelistText, EntriesTakeTheirZoneNetAndBossFromTheLinesBefore) {
  int skipped = 0;
  const std::string list = makeNodelist("Nodelist", 275, kNodeLines);
  const std::vector<NodeEntry> nodes = parseNodeList(list, &skipped);
  EXPECT_EQ(skipped, 1);
  std::vector<std::string> addresses;
  for (const NodeEntry& e : nodes) addresses.push_back(formatAddress(e.address));
  EXPECT_EQ(addresses, (std::vector<std::string>{"2:2/0.0", "2:33/0.0", "2:332/0.0", "2:332/504.0", "2:332/100.0",
                                                 "2:332/7.0", "2:332/7.1", "2:333/0.0", "2:333/1.0"}));
  EXPECT_EQ(nodes[3].system, "Dragon_BBS");
  EXPECT_EQ(nodes[3].place, "Milano");
  EXPECT_EQ(nodes[3].sysop, "Mario_Rossi");
  EXPECT_EQ(nodes[3].flags, "CM,XA,IBN");
  EXPECT_EQ(nodes[4].keyword, "Hub");
  EXPECT_EQ(nodes[4].flags, "");

  const std::string points = makeNodelist("Points", 275, kPointLines);
  EXPECT_EQ(listKindOf(points), ListKind::points);
  EXPECT_EQ(listKindOf(list), ListKind::nodes);
  addresses.clear();
  for (const NodeEntry& e : parseNodeList(points)) addresses.push_back(formatAddress(e.address));
  EXPECT_EQ(addresses, (std::vector<std::string>{"2:332/504.1", "2:332/504.2", "2:333/1.5"}));
}

TEST(NodelistText, ADifferenceMakesTheNewListFromTheOld) {
  const std::string old = makeNodelist("Nodelist", 268, kNodeLines);
  std::vector<std::string> newLines = kNodeLines;
  newLines[4] = ",504,Dragon_BBS,Milano,Mario_Rossi,39-2-123456,9600,CM,XA,IBN,ITN";
  newLines.erase(newLines.begin() + 6);
  newLines.push_back(",2,New_Node,Torino,Nuovo_Nodo,-Unpublished-,300");
  // The old list has twelve lines with its header, and D1, C4, D1, C1, D1 and C4 use up 1 + 4 + 1
  // + 1 + 1 + 4 = 12 of them. A line added to kNodeLines or taken from it needs other counts
  // below.
  const std::string wanted = makeNodelist("Nodelist", 275, newLines);
  // Header and lines 1 to 4 new or kept; line 5 changed; line 7 gone; one added at the end.
  const std::string diff = testing::firstLineOf(old) + "\r\nD1\r\nA1\r\n" + testing::firstLineOf(wanted) +
                           "\r\nC4\r\nD1\r\nA1\r\n" + newLines[4] + "\r\nC1\r\nD1\r\nC4\r\nA1\r\n" + newLines.back() +
                           "\r\n";
  EXPECT_EQ(listKindOf(diff), ListKind::difference);
  const DiffOutcome applied = applyNodeDiff(old, diff);
  ASSERT_TRUE(applied.ok) << applied.error;
  EXPECT_EQ(applied.text, wanted);
  EXPECT_TRUE(readListHeader(applied.text).matches());

  // Each case meets a different refusal in applyNodeDiff: unlike first lines, a copy past the
  // twelve old lines, three lines to add with only one left, and a letter other than A, C or D.
  struct Case {
    const char* name;
    std::string diff;
  } refused[] = {
      {"another week's list", ";A another first line\r\nC1\r\n"},
      {"beyond the old list", testing::firstLineOf(old) + "\r\nC99\r\n"},
      {"added lines missing", testing::firstLineOf(old) + "\r\nA3\r\nonly one\r\n"},
      {"not a command", testing::firstLineOf(old) + "\r\nX1\r\n"},
  };
  for (const Case& c : refused) EXPECT_FALSE(applyNodeDiff(old, c.diff).ok) << c.name;
}

class NodelistIndexTest : public testing::SampleBaseTest {
 protected:
  // The lists are kept in members because the entries hold views into them: handed to
  // parseNodeList as temporaries they would be gone before the index is written. A failed
  // ASSERT_TRUE leaves this function only, and the calling test runs on.
  void compile() {
    nodes = makeNodelist("Nodelist", 275, kNodeLines);
    points = makeNodelist("Points", 275, kPointLines);
    std::vector<NodeEntry> entries = parseNodeList(nodes);
    for (const NodeEntry& e : parseNodeList(points)) entries.push_back(e);
    ASSERT_TRUE(writeNodelistIndex(base, entries, 275));
  }
  // Name and address in one string let a single comparison check who was found, where, and in
  // which order.
  std::vector<std::string> sysopsOf(const std::vector<NodeInfo>& found) {
    std::vector<std::string> names;
    for (const NodeInfo& n : found) names.push_back(n.sysop + " " + formatAddress(n.address));
    return names;
  }
  std::string nodes, points;
};

TEST_F(NodelistIndexTest, FindsEntriesByAddressAndBySysop) {
  EXPECT_FALSE(NodelistIndex::open(base));
  compile();
  std::optional<NodelistIndex> index = NodelistIndex::open(base);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->day(), 275);
  // Nine entries of the node list and three of the point list.
  EXPECT_EQ(index->size(), 12u);

  const std::optional<NodeInfo> dragon = index->find({2, 332, 504, 0});
  ASSERT_TRUE(dragon);
  EXPECT_EQ(dragon->system, "Dragon BBS");
  EXPECT_EQ(dragon->place, "Milano");
  EXPECT_EQ(dragon->sysop, "Mario Rossi");
  EXPECT_EQ(dragon->flags, "CM,XA,IBN");
  ASSERT_TRUE(index->find({2, 332, 504, 2}));
  EXPECT_EQ(index->find({2, 332, 504, 2})->sysop, "Marco Neri");
  EXPECT_EQ(index->find({2, 332, 0, 0})->keyword, "Host");
  EXPECT_FALSE(index->find({2, 332, 999, 0}));
  EXPECT_FALSE(index->find({2, 332, 504, 3}));
  // 2:332/504 has its points from the point list; the hub 2:332/100 has none in either list.
  EXPECT_TRUE(index->listsPointsOf({2, 332, 504, 0}));
  EXPECT_FALSE(index->listsPointsOf({2, 332, 100, 0}));

  // "Surname, Name" as the user lists; a surname alone finds every one of it,
  // in name order; letter case does not count.
  EXPECT_EQ(sysopsOf(index->findSysop("Mario Rossi", 10)), (std::vector<std::string>{"Mario Rossi 2:332/504.0"}));
  EXPECT_EQ(sysopsOf(index->findSysop("mario ROSSI", 10)), (std::vector<std::string>{"Mario Rossi 2:332/504.0"}));
  EXPECT_EQ(sysopsOf(index->findSysop("Rossi", 10)),
            (std::vector<std::string>{"Luca Rossi 2:332/100.0", "Mario Rossi 2:332/504.0", "Paola Rossi 2:332/7.0",
                                      "Rita Rossi 2:333/1.5"}));
  EXPECT_EQ(index->findSysop("Rossi", 2).size(), 2u);
  // For a name of one word surnameFirstKey gives ", Sysop", with nothing before the comma; a
  // search by that word must still reach it.
  EXPECT_EQ(sysopsOf(index->findSysop("Sysop", 10)), (std::vector<std::string>{"Sysop 2:333/1.0"}));
  EXPECT_TRUE(index->findSysop("Nessuno Qui", 10).empty());
  // Blanks alone leave an empty name, which must find nothing instead of matching every entry.
  EXPECT_TRUE(index->findSysop("  ", 10).empty());
}

TEST_F(NodelistIndexTest, ADamagedIndexIsNoIndex) {
  compile();
  const std::string name = platform::hostPath(nodelistIndexName(base));
  EXPECT_EQ(name, "msg/NodeIdx.Vyn");
  const std::string file = platform::testing::readHostFile(name);
  // The cuts leave an empty file, a part of the 32-byte header, the header with 8 bytes of the
  // first 12-byte entry, and a file short of its last byte alone.
  for (size_t cut : {size_t(0), size_t(20), size_t(40), file.size() - 1}) {
    platform::testing::writeHostFile(name, file.substr(0, cut));
    EXPECT_FALSE(NodelistIndex::open(base)) << cut;
  }
  std::string bigCount = file;
  // Byte 15 is the high byte of the little-endian entry count: 12 becomes 0x7F00000C, whose
  // entries would need over 25 billion bytes, more than a 32-bit size can hold.
  bigCount[15] = '\x7f';
  platform::testing::writeHostFile(name, bigCount);
  EXPECT_FALSE(NodelistIndex::open(base));
}

}  // namespace
}  // namespace msgbase
