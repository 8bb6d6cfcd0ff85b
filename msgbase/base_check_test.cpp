/*
 * Damages a small base in one way at a time and checks what is reported, that checking writes
 * nothing, and that a repair leaves no findings. The fixture posts the messages and offers helpers
 * that rewrite whole files or single index records. A table of damages drives one parameterized
 * test through check, repair and second check. Separate tests cover the untouched base, the
 * renumbering after a dropped message and posting into a repaired area.
 */
#include "msgbase/base_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "msgbase/friends.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/message_writer.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_path.h"
#include "platform/le_bytes.h"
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

  // The subject carries the area's message count before the post, so subjects show which messages
  // survived and in what order. The offsets 151, 302 and 453 expected below depend on the records
  // written here; another body text can move them.
  int post(int area, const std::string& to) {
    writeHostFile("body.txt", "Ciao\r\nCome va?\r\n");
    MessageToWrite m;
    m.area = area;
    m.textFile = "body.txt";
    m.fromName = "Mario Rossi";
    m.toName = to;
    m.subject = "Prova " + std::to_string(messageCountOf(base, area));
    m.quiet = true;
    return postMessage(base, m);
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
  // Gets the fixture itself, whose base and helpers are public for this purpose.
  std::function<void(BaseCheckTest&)> apply;
  std::vector<std::string> expected;
  std::vector<std::string> subjectsAfter;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Must stand above kDamages, which copies it: these objects are initialized in the order of their
// definitions.
const std::vector<std::string> kAll = {"Prova 0", "Prova 1", "Prova 2"};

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
       {"Prova 0", "Prova 1"}},
      {"PartialIndexRecord",
       [](BaseCheckTest& t) { t.setFile(indexFileName(t.base, 1), t.file(indexFileName(t.base, 1)) + "abc"); },
       {"area 1: the index file ends in a partial record of 3 bytes"},
       kAll},
      {"TextWithoutIndexRecord",
       [](BaseCheckTest& t) {
         // Putting back the old index and cutting off the newest journal record leaves the state
         // of a post stopped after its text was written.
         std::string index = t.file(indexFileName(t.base, 1));
         t.post(1, "Anna Verdi");
         t.setFile(indexFileName(t.base, 1), index);
         std::string journal = t.file(destPtrFileName(t.base));
         t.setFile(destPtrFileName(t.base), journal.substr(0, journal.size() - kDestPtrRecordSize));
       },
       {"area 1: the text record at 453 has no index record"},
       {"Prova 0", "Prova 1", "Prova 2", "Prova 3"}},
      {"HalfARecordAtTheEnd",
       [](BaseCheckTest& t) {
         std::string text = t.file(textFileName(t.base, 1));
         // The explicit length keeps the zero bytes of the literal. Its 4 bytes and the 6 of the
         // text behind them make the 10 reported.
         t.setFile(textFileName(t.base, 1), text.substr(0, text.size() - 2) + std::string("\x0A\0\x01\0", 4) + "07 Mar");
       },
       {"area 1: the text file ends in 10 bytes that are no whole record"},
       kAll},
      {"MissingClosingZeros",
       [](BaseCheckTest& t) {
         std::string text = t.file(textFileName(t.base, 1));
         t.setFile(textFileName(t.base, 1), text.substr(0, text.size() - 2));
       },
       {"area 1: the text file lacks its two closing zero bytes"},
       kAll},
      {"UnknownMethod",
       [](BaseCheckTest& t) {
         std::string text = t.file(textFileName(t.base, 1));
         // Message 1 starts at 151. Message 0's next-reply link and a journal record also name it,
         // yet only the text record is reported; those follow silently in the repair.
         text[151] = 7;
         t.setFile(textFileName(t.base, 1), text);
       },
       {"area 1, message 1: its text record at 151 is stored in an unknown method"},
       {"Prova 0", "Prova 2"}},
      {"ReplyLinkOutsideTheArea",
       [](BaseCheckTest& t) { t.setLink(1, 2, [](IndexRecord& r) { r.replyTo = 9; }); },
       {"area 1, message 2: its reply link to message 9 lies outside the area"},
       kAll},
      {"PartialJournalRecord",
       [](BaseCheckTest& t) {
         std::string journal = t.file(destPtrFileName(t.base));
         t.setFile(destPtrFileName(t.base), journal + std::string("Anna\0\x01\0\x09\0", 9));
       },
       {"DestPtr.Vyn: ends in a partial record of 9 bytes"},
       kAll},
      {"JournalRecordOfNoMessage",
       [](BaseCheckTest& t) { appendDestPtr(t.base, "Anna Verdi", 1, 40); },
       {"DestPtr.Vyn: record 5 names message 40 of area 1, which does not exist"},
       kAll},
      {"PointerPastTheArea",
       [](BaseCheckTest& t) {
         std::string pointers = t.file(lastReadFileName(t.base));
         platform::storeI16(reinterpret_cast<uint8_t*>(pointers.data()) + 2 * (64 * 2 + 1), 30);
         t.setFile(lastReadFileName(t.base), pointers);
       },
       {"LastRead.Vyn: user 2's pointer 30 in area 1 lies outside its 3 messages"},
       kAll},
      {"ShortLastReadFile",
       [](BaseCheckTest& t) { t.setFile(lastReadFileName(t.base), std::string(100, '\0')); },
       {"LastRead.Vyn: holds 100 bytes instead of 1024"},
       kAll},
      {"PartialFriendRecord",
       [](BaseCheckTest& t) { t.setFile(friendFileName(t.base), std::string(200, '\0')); },
       {"FriendNd.Vyn: ends in a partial record of 5 bytes"},
       kAll},
};

class BaseDamageTest : public BaseCheckTest, public ::testing::WithParamInterface<Damage> {};

// The second check is the real measure of the repair, and area 0 shows that an undamaged area
// keeps its message.
TEST_P(BaseDamageTest, IsFoundAndRepairedWithoutLosingAMessage) {
  const Damage& damage = GetParam();
  damage.apply(*this);
  const std::string before = snapshot();
  EXPECT_EQ(findings(), damage.expected);
  EXPECT_EQ(snapshot(), before) << "the check wrote to the base";
  EXPECT_FALSE(repairBase(base).empty());
  EXPECT_EQ(findings(), std::vector<std::string>{});
  EXPECT_EQ(subjects(1), damage.subjectsAfter);
  EXPECT_EQ(subjects(0), std::vector<std::string>{"Prova 0"});
}

// GoogleTest allows only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Damages, BaseDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(BaseCheckTest, ADroppedMessageTakesItsNumberAlongInLinksJournalAndPointers) {
  std::string pointers = file(lastReadFileName(base));
  platform::storeI16(reinterpret_cast<uint8_t*>(pointers.data()) + 2 * 1, 2);  // user 0 at message 2 of area 1
  setFile(lastReadFileName(base), pointers);
  // An offset far behind the end of the text file drops message 0. Its text stays at the front of
  // the file and is no finding later, as unindexed records are sought only behind the last indexed
  // one.
  setLink(1, 0, [](IndexRecord& r) { r.textOffset = 1 << 20; });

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
  // The record of the dropped message is gone, and the other two of area 1 moved from 1 and 2 to 0
  // and 1.
  EXPECT_EQ(journal, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {0, 0}, {3, 0}}));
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

}  // namespace
}  // namespace msgbase
