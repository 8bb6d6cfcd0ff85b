/*
 * Checks the rules for inbound names through tables of names and expected results. The first test
 * covers classification and the name a set-aside file had before; the second sets the name shown
 * in text against the names under which arrived files are kept, which follow different rules.
 */
#include "exchange/inbound_names.h"

#include <gtest/gtest.h>

#include "exchange/arrived_files.h"

namespace exchange {
namespace {

TEST(InboundNames, EveryNameHasAKind) {
  struct Case {
    std::string name;
    InboundKind kind;
  };
  // Near misses stand beside the matches: ".pkt" has nothing before its ending, "0000abcd.mo"
  // lacks the last character, and the "A7" of "NODEDIFF.A75" is no day.
  const std::vector<Case> cases = {
      {".toss", InboundKind::own},
      {".toss.lock", InboundKind::own},
      {".binkd", InboundKind::own},
      {"1a2b3c4d.hr", InboundKind::mailerPartial},
      {"1A2B3C4D.DT", InboundKind::mailerPartial},
      {"00000001.pkt.bad", InboundKind::setAside},
      {"0000abcd.mo0.bad.12", InboundKind::setAside},
      {"notes.txt.bad", InboundKind::arrived},  // no mail set aside by an import
      {"00000001.pkt.bad.x", InboundKind::arrived},
      {"00000001.pkt", InboundKind::packet},
      {std::string(60, 'a') + ".PKT", InboundKind::packet},
      {"with blank.pkt", InboundKind::packet},
      {"perch\xC3\xA9.pkt", InboundKind::packet},
      {".pkt", InboundKind::arrived},
      {"0000abcd.su0", InboundKind::bundle},
      {"abc.TU1", InboundKind::bundle},
      {"0000abcd0.weZ", InboundKind::bundle},
      {"0000abcd.xx0", InboundKind::arrived},
      {"0000abcd.mo", InboundKind::arrived},
      {"NODEDIFF.A75", InboundKind::arrived},
      {"files.zip", InboundKind::arrived},
      {"0000abcd.req", InboundKind::arrived},
  };
  for (const Case& c : cases) EXPECT_EQ(int(inboundKindOf(c.name)), int(c.kind)) << c.name;
  EXPECT_EQ(setAsideOriginal("0000abcd.mo0.bad.12"), "0000abcd.mo0");
}

TEST(InboundNames, NamesArePlainWhereTheyAreShownOrKept) {
  // Only the escape byte itself is replaced; the "[2J" after it is printable and stays.
  EXPECT_EQ(shownFileName("a\x1b[2Jb\xC3\xA9.pkt"), "a?[2Jb??.pkt");
  struct Case {
    std::string arrived;
    std::string kept;
  };
  // A slash or control byte becomes "_", and a name starting with a dot or dash gets "_" in front.
  // UTF-8 bytes stay, unlike in shownFileName. The overlong name loses characters before its
  // extension, so ".txt" survives within kMaxArrivedName.
  const std::vector<Case> cases = {
      {"list.txt", "list.txt"},
      {"..", "_.."},
      {"../x", "_.._x"},
      {"/etc/passwd", "_etc_passwd"},
      {".profile", "_.profile"},
      {"-rf", "_-rf"},
      {"a\nb\x7f", "a_b_"},
      {"perch\xC3\xA9.txt", "perch\xC3\xA9.txt"},
      {std::string(300, 'x') + ".txt", std::string(kMaxArrivedName - 4, 'x') + ".txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(plainArrivedName(c.arrived), c.kept) << c.arrived;
  // The number goes before the last extension, or at the end when there is none.
  EXPECT_EQ(numberedName("list.txt", 2), "list.2.txt");
  EXPECT_EQ(numberedName("README", 1), "README.1");
  EXPECT_EQ(numberedName("_.profile", 1), "_.1.profile");
}

}  // namespace
}  // namespace exchange
