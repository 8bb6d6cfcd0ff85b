/*
 * Runs an open-area handle against the files of a sample base and compares its answers with other
 * views of the same base: fetchMessage, messageCountOf, the bytes on the disk and checkBase.
 * Several tests keep one handle open while the base changes around it, then ask it again. Others
 * append through more than one handle, or over files swapped or cut beneath it, where the number
 * returned tells which state of the files the handle worked from. Messages count from 0, so an
 * append to an area of two returns 2.
 */
#include "msgbase/open_area.h"

#include <gtest/gtest.h>

#include "msgbase/area_table.h"
#include "msgbase/base_check.h"
#include "msgbase/base_lock.h"
#include "msgbase/message_writer.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_path.h"
#include "platform/testing/scratch_dir.h"

#include <cstdio>

namespace msgbase {
namespace {

using testing::appendTestMessage;
using testing::TestMessage;

class OpenAreaTest : public testing::SampleBaseTest {
 protected:
  // Unwraps the result at once, so it suits only areas that open; a refused open is tested through
  // OpenArea::open itself.
  OpenArea open(int area) { return OpenArea::open(base, area).value(); }
  // The text follows from the subject ("two" gives "two text\r"), so a test can rebuild the
  // expected text without keeping the message. A status passed in replaces the default, hence
  // kStatusStored is repeated beside other bits.
  TestMessage message(const std::string& subject, uint16_t status = kStatusStored) {
    TestMessage m;
    m.subject = subject;
    m.text = subject + " text\r";
    m.status = status;
    return m;
  }
};

TEST_F(OpenAreaTest, ReadsCountSummariesAndWholeMessagesAsTheFetchDoes) {
  appendTestMessage(base, 1, message("one"));
  appendTestMessage(base, 1, message("two", kStatusStored | kStatusDeleted));
  OpenArea area = open(1);
  EXPECT_EQ(area.number(), 1);
  EXPECT_EQ(area.record().tag.str(), "IT.CHAT");
  EXPECT_EQ(area.messageCount(), 2);

  Result<MessageSummary> second = area.summary(1);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->subject, "two");
  EXPECT_EQ(second->fromName, "Luca Bianchi");
  EXPECT_EQ(second->toName, "Mario Rossi");
  EXPECT_TRUE(second->deleted());

  // The deleted message goes through the same comparison: the mark shows in its status and does
  // not stop a fetch.
  for (int m = 0; m < 2; ++m) {
    Result<FetchedMessage> held = area.fetch(m);
    ASSERT_TRUE(held.ok());
    FetchedMessage fresh = fetchMessage(base, 1, m);
    EXPECT_EQ(held->text, fresh.text);
    EXPECT_EQ(held->subject, fresh.subject);
    EXPECT_EQ(held->status, fresh.status);
    EXPECT_EQ(held->fromAddress, fresh.fromAddress);
    EXPECT_EQ(area.indexRecord(m)->status, fresh.status);
  }
}

TEST_F(OpenAreaTest, RefusalsAreValues) {
  appendTestMessage(base, 1, message("one"));
  TestMessage unknown = message("odd");
  unknown.method = 7;
  appendTestMessage(base, 2, unknown);
  EXPECT_EQ(OpenArea::open(base, 5).status(), Status::noSuchArea);
  EXPECT_EQ(OpenArea::open(base, 64).refusal().text, "64 is not a valid area number");

  // Area 2 holds a message of method 7: its summary is still given, and only the fetch, which
  // needs the text, refuses. Area 3 opens without files, and asking it for a message counts as
  // damage, not as a number out of range.
  struct Case {
    int area, message;
    Status fetch, summary;
    std::string text;  // of the fetch
  } cases[] = {
      {1, 1, Status::noSuchMessage, Status::noSuchMessage, "I can't find the message"},
      {1, -1, Status::noSuchMessage, Status::noSuchMessage, "the message doesn't exist!"},
      {2, 0, Status::damaged, Status::ok, "unknown compression method"},
      {3, 0, Status::damaged, Status::damaged, "Quorvex corrupted!"},  // no files
  };
  for (const Case& c : cases) {
    OpenArea area = open(c.area);
    Result<FetchedMessage> fetched = area.fetch(c.message);
    EXPECT_EQ(fetched.status(), c.fetch) << c.area << "/" << c.message;
    EXPECT_EQ(fetched.refusal().text, c.text) << c.area << "/" << c.message;
    EXPECT_EQ(area.summary(c.message).status(), c.summary) << c.area << "/" << c.message;
  }
  EXPECT_EQ(open(3).messageCount(), 0);
}

TEST_F(OpenAreaTest, HeldFilesFollowEveryChangeOfTheBase) {
  appendTestMessage(base, 1, message("one"));
  OpenArea area = open(1);
  // Read once before the change, so that the next answer has to differ from one this handle
  // already gave.
  ASSERT_FALSE(area.summary(0)->deleted());

  markDeleted(base, 1, 0, true);
  EXPECT_TRUE(area.summary(0)->deleted());

  MessageToWrite posted;
  posted.area = 1;
  posted.textFile = "body.txt";
  posted.subject = "posted";
  posted.quiet = true;
  platform::testing::writeHostFile("body.txt", "Ciao");
  EXPECT_EQ(postMessage(base, posted), 1);
  EXPECT_EQ(area.messageCount(), 2);
  EXPECT_EQ(area.summary(1)->subject, "posted");

  // An outside program replaces the area's files: the reader notes its run.
  testing::writeTestArea(base, 1, 3, 1, [&](int) { return message("packed"); });
  // Given no area here, unlike the append path, which names the one it wrote. The files were
  // written without going through the handle, which until then knew of two messages.
  noteAreaFilesChanged(base);
  EXPECT_EQ(area.messageCount(), 3);
  EXPECT_EQ(area.fetch(2)->subject, "packed");
}

TEST_F(OpenAreaTest, AppendsAFinishedRecordAsTheNextMessage) {
  appendTestMessage(base, 1, message("one"));
  OpenArea area = open(1);
  CompleteMessage reply;
  reply.toName = "Luca Bianchi";
  reply.subject = "Re: one";
  reply.text = "Grazie\r";
  Result<int> number = area.append(encodeRecord(reply));
  ASSERT_TRUE(number.ok());
  EXPECT_EQ(*number, 1);
  EXPECT_EQ(area.fetch(1)->text, "Grazie\r");
  // The new record starts over the two zeros that closed the text file; the first message must
  // come through that whole.
  EXPECT_EQ(area.fetch(0)->subject, "one");
}

// A handle that replaces texts in steps reads on through the same files: what
// it read ahead before a step is not taken for what the files hold after it.
TEST_F(OpenAreaTest, TextsReplacedInStepsReadBackThroughTheSameHandle) {
  for (const char* subject : {"one", "two", "three"}) appendTestMessage(base, 1, message(subject));
  OpenArea area = open(1);
  for (int step = 0; step < 2; ++step) {
    // Reads all three so that the handle has old index entries and texts at hand when the
    // replacement comes.
    for (int m = 0; m < 3; ++m) ASSERT_TRUE(area.storedMessage(m));
    CompleteMessage changed = area.storedMessage(step).value();
    // The hex escape ends before the M, which is no hex digit. The added line makes the record
    // longer than the stored one.
    changed.text = "\x01MSGID: 2:332/100.7 0000000" + std::to_string(step) + "\r" + changed.text;
    // The new record goes to the end of the text file and only the index entry of this message is
    // pointed at it; its neighbours keep their offsets.
    ASSERT_TRUE(area.replaceTexts({{step, encodeRecord(changed)}}));
    EXPECT_EQ(area.storedMessage(step)->text, changed.text) << step;
    EXPECT_EQ(area.storedMessage(step + 1)->text, message(step ? "three" : "two").text) << step;
  }
  ASSERT_TRUE(area.flush());
  EXPECT_EQ(fetchMessage(base, 1, 1).text.substr(0, 8), "\x01MSGID: ");
  EXPECT_EQ(fetchMessage(base, 1, 2).subject, "three");
}

CompleteMessage tossedMessage(const std::string& subject) {
  CompleteMessage m;
  m.date = "20 Dec 26  10:00:00";
  m.toName = "All";
  m.fromName = "Anna Verdi";
  m.subject = subject;
  m.text = "Ciao a tutti\r";
  return m;
}

// Files that another program puts in place of the held ones (a purge, a
// repair) are taken up at the next append: it goes into the new files; and a
// message another handle appended meanwhile keeps its number.
TEST_F(OpenAreaTest, AppendsFollowFilesPutInPlaceOfTheHeldOnesAndOtherWriters) {
  appendTestMessage(base, 1, message("one"));
  appendTestMessage(base, 1, message("two"));
  const std::string index = platform::hostPath(indexFileName(base, 1));
  const std::string text = platform::hostPath(textFileName(base, 1));
  const std::string indexBefore = platform::testing::readHostFile(index), textBefore = platform::testing::readHostFile(text);

  OpenArea area = open(1);
  ASSERT_EQ(area.append(encodeRecord(tossedMessage("Primo"))).value(), 2);
  // The area as it was before that append, renamed over the held files.
  platform::testing::writeHostFile(index + ".new", indexBefore);
  platform::testing::writeHostFile(text + ".new", textBefore);
  // A rename puts another file under the name while the handle still holds the former one. The
  // next append must notice that the name leads elsewhere and reopen both files.
  ASSERT_EQ(std::rename((index + ".new").c_str(), index.c_str()), 0);
  ASSERT_EQ(std::rename((text + ".new").c_str(), text.c_str()), 0);
  // Again 2, not 3: "Primo" went with the replaced files, and the count is taken from the new
  // index.
  ASSERT_EQ(area.append(encodeRecord(tossedMessage("Secondo"))).value(), 2);
  // Goes through the files held in the base, not those of this handle, whose own count stays at 3
  // until its next append looks again and returns 4.
  ASSERT_EQ(appendRecord(base, 1, encodeRecord(tossedMessage("Altrove"))).value(), 3);
  ASSERT_EQ(area.append(encodeRecord(tossedMessage("Terzo"))).value(), 4);
  ASSERT_TRUE(area.flush());

  std::vector<std::string> subjects;
  for (int m = 0; m < messageCountOf(base, 1); ++m) subjects.push_back(fetchMessage(base, 1, m).subject);
  EXPECT_EQ(subjects, (std::vector<std::string>{"one", "two", "Secondo", "Altrove", "Terzo"}));
  for (const CheckFinding& finding : checkBase(base))
    if (finding.area == 1) ADD_FAILURE() << describeFinding(finding);
}

// Under locks held across a run, what another handle of the same process
// appended to an area is taken up; appends to another area cost no new look.
TEST_F(OpenAreaTest, HandlesOfOneProcessFollowEachOtherUnderHeldLocks) {
  // With both areas locked for the whole run, the handles cannot count on a fresh lock to make
  // them look again; the change counts of the area have to do it.
  AreaRunLock run;
  ASSERT_TRUE(run.hold(base, 1));
  ASSERT_TRUE(run.hold(base, 2));
  OpenArea one = open(1), two = open(2);
  AppendPlace place;
  place.noteInJournal = false;  // whose lock would make every handle look again
  const auto record = [](const char* subject) { return encodeRecord(tossedMessage(subject)); };
  ASSERT_EQ(one.append(record("Primo"), place).value(), 0);
  ASSERT_EQ(two.append(record("Uno"), place).value(), 0);
  // Changes area 1 behind the back of its handle: a count kept from "Primo" would give "Secondo"
  // number 1 and overwrite this message. Area 2 is untouched, so its next number is 1.
  ASSERT_EQ(appendRecord(base, 1, record("Altrove"), place).value(), 1);
  ASSERT_EQ(one.append(record("Secondo"), place).value(), 2);
  ASSERT_EQ(two.append(record("Due"), place).value(), 1);
  run.release();
  ASSERT_TRUE(one.flush());
  ASSERT_TRUE(two.flush());
  for (const auto& [area, expected] : {std::pair{1, std::vector<std::string>{"Primo", "Altrove", "Secondo"}},
                                       std::pair{2, std::vector<std::string>{"Uno", "Due"}}}) {
    std::vector<std::string> subjects;
    for (int m = 0; m < messageCountOf(base, area); ++m) subjects.push_back(fetchMessage(base, area, m).subject);
    EXPECT_EQ(subjects, expected);
  }
  for (const CheckFinding& finding : checkBase(base))
    if (finding.area == 1 || finding.area == 2) ADD_FAILURE() << describeFinding(finding);
}

// A text file cut inside its last message: a guarded handle appends nothing,
// a plain post goes after the end that is there.
TEST_F(OpenAreaTest, AGuardedHandleRefusesAnAreaWhoseIndexNamesBytesPastTheEnd) {
  appendTestMessage(base, 1, message("one"));
  appendTestMessage(base, 1, message("two"));
  const std::string text = platform::hostPath(textFileName(base, 1));
  const std::string cut = platform::testing::readHostFile(text);
  // Six bytes are more than the two closing zeros, so the cut reaches into the second record. Its
  // offset still lies inside the file; it is the record not being whole that gives the damage
  // away.
  platform::testing::writeHostFile(text, cut.substr(0, cut.size() - 6));
  OpenArea guarded = open(1);
  // Has to come before the first append, since the check is made when the files are opened for
  // update.
  guarded.guardAgainstDamage();
  Result<int> refused = guarded.append(encodeRecord(tossedMessage("Primo")));
  EXPECT_EQ(refused.status(), Status::damaged);
  EXPECT_EQ(refused.refusal().text, "Quorvex corrupted!");
  EXPECT_EQ(guarded.appendPosition().status(), Status::damaged);
  EXPECT_EQ(messageCountOf(base, 1), 2);
  // The refusal comes before anything is written, so the cut file keeps its exact bytes.
  EXPECT_EQ(platform::testing::readHostFile(text), cut.substr(0, cut.size() - 6));
}

}  // namespace
}  // namespace msgbase
