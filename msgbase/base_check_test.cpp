#include "msgbase/base_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "msgbase/base_lock.h"
#include "msgbase/base_scan.h"
#include "msgbase/friends.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/message_writer.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/program_exit_of.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_path.h"
#include "platform/le_bytes.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::hostPath;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;

// A sample base with five messages posted by the writer: three in echomail
// area 1 (the second a reply to the first), one in netmail, one in area 3; and
// a last-read file.
class BaseCheckTest : public testing::SampleBaseTest {
 public:
  using SampleBaseTest::base;

  void SetUp() override {
    SampleBaseTest::SetUp();
    // Two bytes for each of 8 users in each of 64 areas, all pointers at message 0.
    writeHostFile("msg/LastRead.Vyn", std::string(16 * 64, '\0'));
    // The posting order fixes the journal: records 0 to 2 belong to area 1, record 3 to area 0 and
    // record 4 to area 3.
    for (int area : {1, 1, 1, 0, 3}) post(area, "Luca Bianchi");
    setLink(1, 0, [](IndexRecord& r) { r.nextReply = 1; });
    setLink(1, 1, [](IndexRecord& r) { r.replyTo = 0; r.nextReply = 2; });
  }

  int post(int area, const std::string& to) { return store(area, to, -1, "Prova " + std::to_string(messageCountOf(base, area))); }

  int store(int area, const std::string& to, int slot, const std::string& subject) {
    writeHostFile("body.txt", "Ciao\r\nCome va?\r\n");
    MessageToWrite m;
    m.area = area;
    m.textFile = "body.txt";
    m.fromName = "Mario Rossi";
    m.toName = to;
    m.subject = subject;
    m.quiet = true;
    return writeMessage(base, m, slot);
  }

  std::string file(const std::string& dosName) { return readHostFile(hostPath(dosName)); }
  void setFile(const std::string& dosName, const std::string& bytes) { writeHostFile(hostPath(dosName), bytes); }

  // Despite its name it hands the whole index record to the callback, so a test can change the
  // text offset too. The message must exist, as its place in the file is not checked.
  void setLink(int area, int message, const std::function<void(IndexRecord&)>& change) {
    std::string index = file(indexFileName(base, area));
    IndexRecord record;
    record.load(reinterpret_cast<const uint8_t*>(index.data()) + message * kIndexRecordSize);
    change(record);
    record.store(reinterpret_cast<uint8_t*>(index.data()) + message * kIndexRecordSize);
    setFile(indexFileName(base, area), index);
  }

  std::vector<std::string> findings() {
    std::vector<std::string> lines;
    for (const CheckFinding& finding : checkBase(base)) lines.push_back(describeFinding(finding));
    return lines;
  }

  std::vector<std::string> subjects(int area) {
    std::vector<std::string> all;
    for (int m = 0; m < messageCountOf(base, area); ++m) all.push_back(fetchMessage(base, area, m).subject);
    return all;
  }

  // Every file of the base, to show that the check writes nothing.
  std::string snapshot() {
    std::string all;
    for (const char* name : {"MPTR0000.VYN", "MPKT0000.VYN", "MPTR0001.VYN", "MPKT0001.VYN", "MPTR0003.VYN",
                             "MPKT0003.VYN", "DestPtr.Vyn", "LastRead.Vyn", "BaseDesc.Vyn", "Origins.Vyn"})
      all += file(baseFile(base, name)) + '|';
    return all;
  }
};

TEST_F(BaseCheckTest, ABaseMadeByTheWriterIsSound) {
  EXPECT_EQ(findings(), std::vector<std::string>{});
  // An empty list means that a sound base is not rewritten.
  EXPECT_EQ(repairBase(base), std::vector<std::string>{});
}

// Each damage, what the check says about it, and the subjects of area 1 after
// the repair, which must leave a sound base behind.
struct Damage {
  const char* name;
  std::function<void(BaseCheckTest&)> apply;
  std::vector<std::string> expected;
  std::vector<std::string> subjectsAfter;
  std::vector<FindingKind> kinds = {};  // of the findings, in their order
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Must stand above kDamages, which copies it: these objects are initialized in the order of their
// definitions.
const std::vector<std::string> kAll = {"Prova 0", "Prova 1", "Prova 2"};

void dropLastJournalRecord(BaseCheckTest& t) {
  std::string journal = t.file(destPtrFileName(t.base));
  t.setFile(destPtrFileName(t.base), journal.substr(0, journal.size() - kDestPtrRecordSize));
}

// A post to area 1 stopped after its text record: no index or journal record.
void stopAPost(BaseCheckTest& t, const std::string& to) {
  std::string index = t.file(indexFileName(t.base, 1));
  t.post(1, to);
  t.setFile(indexFileName(t.base, 1), index);
  dropLastJournalRecord(t);
}

// Message `m` of `area` stored again with its own header texts at the end of
// the text file, as storing a MSGID into it does; its index record pointed at
// the new text when `pointed`, else left on the old one (a store stopped there).
void storeAgainAtTheEnd(BaseCheckTest& t, int area, int m, bool pointed) {
  std::string text = t.file(textFileName(t.base, area));
  const size_t from = size_t(readIndexRecord(t.base, area, m).textOffset);
  const TextRecordExtent extent =
      textRecordAt(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), int64_t(from));
  ASSERT_EQ(extent.outcome, TextRecordExtent::whole);
  const size_t at = text.size() - 2;  // before the closing zeros
  text.insert(at, text.substr(from, extent.end - from));
  t.setFile(textFileName(t.base, area), text);
  if (pointed) t.setLink(area, m, [&](IndexRecord& r) { r.textOffset = int32_t(at); });
}

const Damage kDamages[] = {
      {"TextRecordCutShort",
       [](BaseCheckTest& t) {
         // Three records of 151 bytes and two zeros make 455 bytes. Without the last 10, 445
         // remain, and 445 - 302 = 143 belong to the broken record, so one damage gives two
         // findings.
         std::string text = t.file(textFileName(t.base, 1));
         t.setFile(textFileName(t.base, 1), text.substr(0, text.size() - 10));
       },
       {"area 1, message 2: its text record at 302 is cut short by the end of the text file",
        "area 1: the text file ends in 143 bytes that are no whole record"},
       {"Prova 0", "Prova 1"},
       {FindingKind::textRecordBroken, FindingKind::damagedTextEnd}},
      {"PartialIndexRecord",
       [](BaseCheckTest& t) { t.setFile(indexFileName(t.base, 1), t.file(indexFileName(t.base, 1)) + "abc"); },
       {"area 1: the index file ends in a partial record of 3 bytes"},
       kAll,
       {FindingKind::partialRecord}},
      {"TextWithoutIndexRecord",
       [](BaseCheckTest& t) { stopAPost(t, "Anna Verdi"); },
       {"area 1: the text record at 453 has no index record (it becomes message 3)"},
       {"Prova 0", "Prova 1", "Prova 2", "Prova 3"},
       {FindingKind::unindexedText}},
      {"HalfARecordAtTheEnd",
       [](BaseCheckTest& t) {
         std::string text = t.file(textFileName(t.base, 1));
         // The explicit length keeps the zero bytes of the literal. Its 4 bytes and the 6 of the
         // text behind them make the 10 reported.
         t.setFile(textFileName(t.base, 1), text.substr(0, text.size() - 2) + std::string("\x0A\0\x01\0", 4) + "07 Mar");
       },
       {"area 1: the text file ends in 10 bytes that are no whole record"},
       kAll,
       {FindingKind::damagedTextEnd}},
      {"MissingClosingZeros",
       [](BaseCheckTest& t) {
         std::string text = t.file(textFileName(t.base, 1));
         t.setFile(textFileName(t.base, 1), text.substr(0, text.size() - 2));
       },
       {"area 1: the text file lacks its two closing zero bytes"},
       kAll,
       {FindingKind::unclosedTextFile}},
      {"UnknownMethod",
       [](BaseCheckTest& t) {
         std::string text = t.file(textFileName(t.base, 1));
         // Message 1 starts at 151. Message 0's next-reply link and a journal record also name it,
         // yet only the text record is reported; those follow silently in the repair.
         text[151] = 7;
         t.setFile(textFileName(t.base, 1), text);
       },
       {"area 1, message 1: its text record at 151 is stored in an unknown method"},
       {"Prova 0", "Prova 2"},
       {FindingKind::textRecordBroken}},
      {"ReplyLinkOutsideTheArea",
       [](BaseCheckTest& t) { t.setLink(1, 2, [](IndexRecord& r) { r.replyTo = 9; }); },
       {"area 1, message 2: its reply link to message 9 lies outside the area"},
       kAll,
       {FindingKind::linkOutside}},
      {"PartialJournalRecord",
       [](BaseCheckTest& t) {
         std::string journal = t.file(destPtrFileName(t.base));
         t.setFile(destPtrFileName(t.base), journal + std::string("Anna\0\x01\0\x09\0", 9));
       },
       {"DestPtr.Vyn: ends in a partial record of 9 bytes"},
       kAll,
       {FindingKind::partialRecord}},
      {"JournalRecordOfNoMessage",
       [](BaseCheckTest& t) { appendDestPtr(t.base, "Anna Verdi", 1, 40); },
       {"DestPtr.Vyn: record 5 names message 40 of area 1, which does not exist"},
       kAll,
       {FindingKind::journalNamesNothing}},
      {"PointerPastTheArea",
       [](BaseCheckTest& t) {
         std::string pointers = t.file(lastReadFileName(t.base));
         platform::storeI16(reinterpret_cast<uint8_t*>(pointers.data()) + 2 * (64 * 2 + 1), 30);
         t.setFile(lastReadFileName(t.base), pointers);
       },
       {"LastRead.Vyn: user 2's pointer 30 in area 1 lies outside its 3 messages"},
       kAll,
       {FindingKind::pointerOutside}},
      {"ShortLastReadFile",
       [](BaseCheckTest& t) { t.setFile(lastReadFileName(t.base), std::string(100, '\0')); },
       {"LastRead.Vyn: holds 100 bytes instead of 1024"},
       kAll,
       {FindingKind::fileShort}},
      {"PartialFriendRecord",
       [](BaseCheckTest& t) { t.setFile(friendFileName(t.base), std::string(200, '\0')); },
       {"FriendNd.Vyn: ends in a partial record of 5 bytes"},
       kAll,
       {FindingKind::partialRecord}},
};

class BaseDamageTest : public BaseCheckTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(BaseDamageTest, IsFoundAndRepairedWithoutLosingAMessage) {
  const Damage& damage = GetParam();
  damage.apply(*this);
  const std::string before = snapshot();
  EXPECT_EQ(findings(), damage.expected);
  std::vector<FindingKind> kinds;
  for (const CheckFinding& finding : checkBase(base)) kinds.push_back(finding.kind);
  EXPECT_EQ(kinds, damage.kinds);
  EXPECT_EQ(snapshot(), before) << "the check wrote to the base";
  EXPECT_FALSE(repairBase(base).empty());
  EXPECT_EQ(findings(), std::vector<std::string>{});
  EXPECT_EQ(subjects(1), damage.subjectsAfter);
  EXPECT_EQ(subjects(0), std::vector<std::string>{"Prova 0"});
}

// GoogleTest allows only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Damages, BaseDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A packed text's end and its escapes, wherever they fall among the bytes:
// an escape takes the byte after it (0x80 included), an escape of nothing
// ends the text, and one at the end of the file leaves the record cut short.
TEST(TextRecordExtentTest, APackedTextEndsAtItsFirstZeroWhereverItsEscapesFall) {
  struct Case {
    std::string packed;  // behind the lead, up to the end of the bytes
    TextRecordExtent::Outcome outcome;
    size_t length;  // of the packed text, its zero included, when whole
    bool readable;
  };
  const Case cases[] = {
      {std::string("ab\x80\x80" "cd\0\0\0", 7), TextRecordExtent::whole, 7, true},
      {std::string("ab\x80\x80\0", 5), TextRecordExtent::whole, 5, true},
      {std::string("ab\x80\0xyz\0", 8), TextRecordExtent::whole, 4, false},
      {std::string("ab\x80\xC0z\0", 6), TextRecordExtent::whole, 6, false},
      {std::string("ab\x80\xC0") + std::string(20, 'z') + '\0', TextRecordExtent::whole, 25, false},
      {std::string("ab\x80\x80") + std::string(20, 'z') + '\0', TextRecordExtent::whole, 25, true},
      {std::string("ab\x80" "A") + std::string(20, 'z') + '\0', TextRecordExtent::whole, 25, true},
      {std::string("ab\x80", 3), TextRecordExtent::cutShort, 0, true},
      {std::string("ab\x80\x80", 4), TextRecordExtent::cutShort, 0, true},
  };
  for (const Case& c : cases)
    for (size_t lead = 0; lead < 40; ++lead) {
      std::string record(kMessageHeaderSize, '\0');
      record[0] = char(kMethodPacked);
      record += std::string("date\0to\0from\0subject\0", 21) + std::string(lead, 'a') + c.packed;
      const TextRecordExtent extent = textRecordAt(std::span(reinterpret_cast<const uint8_t*>(record.data()), record.size()), 0);
      SCOPED_TRACE(::testing::PrintToString(c.packed) + " behind " + std::to_string(lead));
      ASSERT_EQ(extent.outcome, c.outcome);
      if (c.outcome != TextRecordExtent::whole) continue;
      EXPECT_EQ(extent.end, kMessageHeaderSize + 21 + lead + c.length);
      EXPECT_EQ(extent.unreadable == nullptr, c.readable);
    }
}

TEST_F(BaseCheckTest, ADroppedMessageTakesItsNumberAlongInLinksJournalAndPointers) {
  std::string pointers = file(lastReadFileName(base));
  platform::storeI16(reinterpret_cast<uint8_t*>(pointers.data()) + 2 * 1, 2);  // user 0 at message 2 of area 1
  setFile(lastReadFileName(base), pointers);
  std::string text = file(textFileName(base, 1));
  text[0] = 7;  // message 0's text is stored in no known way: it is lost
  setFile(textFileName(base, 1), text);

  repairBase(base);
  EXPECT_EQ(findings(), std::vector<std::string>{});
  EXPECT_EQ(subjects(1), (std::vector<std::string>{"Prova 1", "Prova 2"}));
  // Message 1 answered message 0, which is gone; message 2 (now 1) is still its next reply.
  EXPECT_EQ(readIndexRecord(base, 1, 0).replyTo, 0);
  EXPECT_EQ(readIndexRecord(base, 1, 0).nextReply, 1);
  EXPECT_EQ(readLastReadEntry(base, 0, 1), 1);
  std::vector<std::pair<int, int>> journal;
  DestPtrReader reader(base);
  for (DestPtrRecord record; reader.next(record);) journal.emplace_back(record.area, record.message);
  EXPECT_EQ(journal, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {0, 0}, {3, 0}}));
}

TEST_F(BaseCheckTest, ATextThatCannotBeShownWholeIsReportedAndKept) {
  std::string text = file(textFileName(base, 1));
  text.replace(text.size() - 5, 2, "\x80\xF0");  // the last two characters of message 2
  setFile(textFileName(base, 1), text);
  const std::vector<std::string> expected = {
      "area 1, message 2: its text holds an escape that the packer never writes: it cannot be shown whole"};
  EXPECT_EQ(findings(), expected);
  EXPECT_EQ(repairBase(base), std::vector<std::string>{});
  EXPECT_EQ(findings(), expected);
  EXPECT_EQ(subjects(1), kAll);
}

TEST_F(BaseCheckTest, TheRepairChangesNothingWhileAnotherProgramHoldsAnArea) {
  setFile(indexFileName(base, 1), file(indexFileName(base, 1)) + "abc");
  Base other;
  other.out = other.err = base.out;
  openBase(other, kNodeConfigOnly);
  Result<BaseLock> held = lockArea(other, 1);
  ASSERT_TRUE(held);
  base.locks.wait = std::chrono::milliseconds(50);
  const std::string before = snapshot();
  EXPECT_THROW(repairBase(base), platform::ProgramExit);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(BaseCheckTest, AFileThatCannotBeReadStopsTheRepairBeforeItChangesAnything) {
  // Area 0 has something to repair, so a repair that went on would write there.
  setFile(indexFileName(base, 0), file(indexFileName(base, 0)) + "abc");
  setFile(lastReadFileName(base), std::string(2, '\x05') + std::string(16 * 64 - 2, '\0'));
  for (const std::string& name : {textFileName(base, 3), indexFileName(base, 3), destPtrFileName(base)}) {
    SCOPED_TRACE(name);
    const std::string before = snapshot(), bytes = file(name);
    // A directory in the file's place: it is there, and it cannot be read.
    std::filesystem::remove(hostPath(name));
    std::filesystem::create_directory(hostPath(name));
    for (bool repair : {false, true}) {
      auto run = [&] { repair ? (void)repairBase(base) : (void)checkBase(base); };
      EXPECT_EQ(testing::programExitOf(run).second, "I cannot read " + name + ": Is a directory\a\n");
    }
    std::filesystem::remove(hostPath(name));
    setFile(name, bytes);
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(BaseCheckTest, ARepairedAreaTakesTheNextPostWhole) {
  std::string text = file(textFileName(base, 1));
  setFile(textFileName(base, 1), text.substr(0, text.size() - 20));
  repairBase(base);
  // The repair left two messages, so the new post takes number 2 and the subject of the one that
  // was lost.
  EXPECT_EQ(post(1, "Anna Verdi"), 2);
  EXPECT_EQ(findings(), std::vector<std::string>{});
  EXPECT_EQ(subjects(1), (std::vector<std::string>{"Prova 0", "Prova 1", "Prova 2"}));
}


// Area 1 laid out anew from the records of five messages (Prova 0 to 4, posted
// in that order): each token of a layout is a record the index names ("2"), a
// record it does not name, left by a post stopped before its index record
// ("o2"), a record the index names whose text is lost ("d2"), or bytes that
// are no record ("g" and a letter, below), or a record whose index record names
// a place outside the file ("x2"). Prova 3 answers Prova 1 when both
// are indexed and user 0 stands at Prova 3; the journal names the indexed
// messages. After the repair the area holds the texts in file order, and links,
// pointer and journal name the same texts as before.
class TextLayoutTest : public BaseCheckTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
 protected:
  void SetUp() override {
    BaseCheckTest::SetUp();
    post(1, "Luca Bianchi");
    post(1, "Luca Bianchi");
    const std::string text = file(textFileName(base, 1));
    for (int m = 0; m < 5; ++m) {
      const size_t from = size_t(readIndexRecord(base, 1, m).textOffset);
      const size_t to = m < 4 ? size_t(readIndexRecord(base, 1, m + 1).textOffset) : text.size() - 2;
      records_.push_back(text.substr(from, to - from));
    }
  }

  static std::string header() { return std::string(1, '\x0A') + std::string(13, '\0'); }
  static std::string garbage(char kind) {
    using namespace std::string_literals;
    const std::string texts = "01 Jan 26  10:00:00\0Anna\0Mario\0"s;
    switch (kind) {
      case 'r': return header() + texts + "Ciao\0packed text without its end"s;
      case 's': return header() + texts + std::string(100, 'x') + "\0ok\0"s;
      case 'e': return header() + texts + "Ciao\0\x80\xF0\0"s;
      default: return "\xFF\x13 no header at all";
    }
  }

  // Lays the area out; returns the subjects of its messages in file order.
  std::vector<std::string> layOut(const std::string& layout) {
    std::string text, index, journal;
    std::vector<std::string> inFileOrder;
    std::map<int, int> numberOf;  // of each indexed record's message
    std::istringstream tokens(layout);
    for (std::string token; tokens >> token;) {
      if (token[0] == 'g') {
        text += garbage(token[1]);
        continue;
      }
      const int message = token.back() - '0';
      std::string record = records_[size_t(message)];
      if (token[0] == 'd') record[0] = 7;  // an unknown storage method
      if (token[0] != 'd') inFileOrder.push_back("Prova " + std::to_string(message));
      if (token[0] != 'o') {
        IndexRecord entry;
        entry.textOffset = token[0] == 'x' ? 1 << 20 : int32_t(text.size());
        entry.status = kStatusStored;
        numberOf[message] = int(index.size() / kIndexRecordSize);
        index.resize(index.size() + kIndexRecordSize);
        entry.store(reinterpret_cast<uint8_t*>(index.data()) + index.size() - kIndexRecordSize);
      }
      text += record;
    }
    setFile(textFileName(base, 1), text + std::string(2, '\0'));
    setFile(indexFileName(base, 1), index);
    // A link to message 0 would read as none.
    linked_ = numberOf.contains(1) && numberOf[1] > 0 && layout.find("x1") == std::string::npos &&
              layout.find("d1") == std::string::npos;
    if (linked_) {
      setLink(1, numberOf[3], [&](IndexRecord& r) { r.replyTo = int16_t(numberOf[1]); });
      setLink(1, numberOf[1], [&](IndexRecord& r) { r.nextReply = int16_t(numberOf[3]); });
    }
    setLastRead(base, 0, 1, numberOf[3], true);
    DestPtrReader reader(base);
    for (DestPtrRecord record; reader.next(record);) {
      if (record.area == 1) continue;
      journal.resize(journal.size() + kDestPtrRecordSize);
      record.store(reinterpret_cast<uint8_t*>(journal.data()) + journal.size() - kDestPtrRecordSize);
    }
    setFile(destPtrFileName(base), journal);
    for (const auto& [message, number] : numberOf) appendDestPtr(base, "Luca Bianchi", 1, int16_t(number));
    return inFileOrder;
  }

  int numberWith(const std::string& subject) {
    std::vector<std::string> all = subjects(1);
    return int(std::find(all.begin(), all.end(), subject) - all.begin());
  }

  std::vector<std::string> records_;
  bool linked_ = false;  // Prova 3 answers Prova 1
};

TEST_P(TextLayoutTest, EveryWholeUnindexedRecordIsIndexedInItsPlace) {
  const std::string layout = GetParam().second;
  const std::vector<std::string> expected = layOut(layout);
  // Records without an index record, and those whose index record names a place outside the file.
  const size_t orphans = size_t(std::count(layout.begin(), layout.end(), 'o') + std::count(layout.begin(), layout.end(), 'x'));
  size_t unindexedFound = 0;
  for (const CheckFinding& finding : checkBase(base)) unindexedFound += finding.kind == FindingKind::unindexedText;
  EXPECT_EQ(unindexedFound, orphans);

  const std::string textBefore = file(textFileName(base, 1));
  repairBase(base);
  EXPECT_EQ(findings(), std::vector<std::string>{});
  EXPECT_EQ(subjects(1), expected);
  // Only damaged bytes at the end of the text file are cut.
  if (!layout.ends_with("gn")) {
    EXPECT_EQ(file(textFileName(base, 1)), textBefore);
  }
  const std::string repaired = snapshot();
  EXPECT_EQ(repairBase(base), std::vector<std::string>{}) << "a second repair changed the base";
  EXPECT_EQ(snapshot(), repaired);

  EXPECT_EQ(readLastReadEntry(base, 0, 1), numberWith("Prova 3"));
  if (linked_) {
    EXPECT_EQ(readIndexRecord(base, 1, numberWith("Prova 3")).replyTo, numberWith("Prova 1"));
    EXPECT_EQ(readIndexRecord(base, 1, numberWith("Prova 1")).nextReply, numberWith("Prova 3"));
  }
  // The journal names every message of the area once, the indexed-again ones included.
  std::vector<std::string> named;
  DestPtrReader reader(base);
  for (DestPtrRecord record; reader.next(record);)
    if (record.area == 1) named.push_back(fetchMessage(base, 1, record.message).subject);
  std::sort(named.begin(), named.end());
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(named, sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TextLayoutTest,
    ::testing::Values(std::pair{"OrphanAtTheStart", "o0 1 2 3 4"}, std::pair{"OrphanInTheMiddle", "0 1 o2 3 4"},
                      std::pair{"OrphanAtTheEnd", "0 1 2 3 o4"}, std::pair{"TwoAdjacentOrphans", "0 o1 o2 3 4"},
                      std::pair{"OrphanAfterALostText", "0 d1 o2 3 4"},
                      std::pair{"OrphanBeforeALostText", "0 o1 d2 3 4"},
                      std::pair{"IndexRecordOverwritten", "0 x1 2 3 4"},
                      std::pair{"RecordRunningIntoTheNext", "0 o1 gr 2 3 4"},
                      std::pair{"HeaderTextTooLong", "0 1 gs 2 3 o4"},
                      std::pair{"EscapeThePackerNeverWrites", "0 1 2 ge 3 4"},
                      std::pair{"RecordTheWriterCannotMakeAtTheEnd", "0 1 2 3 4 gs"},
                      std::pair{"BytesWithoutAHeaderAtTheEnd", "0 1 2 3 4 gn"}),
    [](const auto& info) { return std::string(info.param.first); });

// Replacing a message leaves its old text unindexed in the text file: that is
// no damage, and the old text must not come back as a message of its own.
const Damage kReplacements[] = {
    {"OfAMessage", [](BaseCheckTest& t) { t.store(1, "Anna", 1, "Nuova"); }, {}, {"Prova 0", "Nuova", "Prova 2"}},
    {"OfTheLastMessage", [](BaseCheckTest& t) { t.store(1, "Anna", 2, "Nuova"); }, {}, {"Prova 0", "Prova 1", "Nuova"}},
    {"Twice",
     [](BaseCheckTest& t) {
       t.store(1, "Anna", 1, "Nuova");
       t.store(1, "Anna", 1, "Ultima");
     },
     {},
     {"Prova 0", "Ultima", "Prova 2"}},
    {"ThenAPost",
     [](BaseCheckTest& t) {
       t.store(1, "Anna", 2, "Nuova");
       t.post(1, "Anna");
     },
     {},
     {"Prova 0", "Prova 1", "Nuova", "Prova 3"}},
    {"StoppedBeforeItsJournalRecord",
     [](BaseCheckTest& t) {
       t.store(1, "Anna", 0, "Nuova");
       dropLastJournalRecord(t);
     },
     {},
     {"Nuova", "Prova 1", "Prova 2"}},
    {"AfterAStoppedPost",
     [](BaseCheckTest& t) {
       stopAPost(t, "Anna");
       t.store(1, "Anna", -1, "Dopo");
       t.store(1, "Anna", 1, "Nuova");
     },
     {"area 1: the text record at 453 has no index record (it becomes message 3)"},
     {"Prova 0", "Nuova", "Prova 2", "Prova 3", "Dopo"}},
    // A text with the message's own header texts is its own: the only message
    // of an area, and a new text its index record was not yet pointed at.
    {"KeepingItsHeaderInAnAreaOfOne", [](BaseCheckTest& t) { storeAgainAtTheEnd(t, 0, 0, true); }, {},
     {"Prova 0", "Prova 1", "Prova 2"}},
    {"StoppedBeforeTheIndexRecordNamedTheNewText", [](BaseCheckTest& t) { storeAgainAtTheEnd(t, 1, 1, false); },
     {}, {"Prova 0", "Prova 1", "Prova 2"}},
    // The journal names the addressee of the replaced message's old text, and
    // the stopped post before it went to someone else.
    {"OfAMessageAfterAStoppedPost",
     [](BaseCheckTest& t) {
       stopAPost(t, "Anna");
       t.store(1, "Luca Bianchi", -1, "Dopo");
       t.store(1, "Luca Bianchi", 3, "Nuova");
     },
     {"area 1: the text record at 453 has no index record (it becomes message 3)"},
     {"Prova 0", "Prova 1", "Prova 2", "Prova 3", "Nuova"}},
};

class ReplacementTest : public BaseCheckTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(ReplacementTest, LeavesItsOldTextUnindexed) {
  GetParam().apply(*this);
  EXPECT_EQ(findings(), GetParam().expected);
  repairBase(base);
  EXPECT_EQ(findings(), std::vector<std::string>{});
  EXPECT_EQ(subjects(1), GetParam().subjectsAfter);
}

INSTANTIATE_TEST_SUITE_P(Replacements, ReplacementTest, ::testing::ValuesIn(kReplacements),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace msgbase
