/*
 * Runs whole-base searches over small areas with known contents and checks which field is
 * reported, where the matching line lies, and how stopping and damaged records affect the totals.
 * The add helper stores messages, and the search helper runs a search that is never stopped and
 * returns its hits. The stopping test calls searchAllAreas directly, because it needs the counters
 * and the progress values as well.
 */
#include "msgbase/message_search.h"

#include <gtest/gtest.h>

#include "msgbase/testing/test_base.h"

namespace msgbase {
namespace {

using testing::appendTestMessage;
using testing::TestMessage;

class MessageSearchTest : public testing::SampleBaseTest {
 protected:
  void add(int area, std::string from, std::string subject, std::string text) {
    TestMessage m;
    m.from = std::move(from);
    m.subject = std::move(subject);
    m.text = std::move(text);
    appendTestMessage(base, area, m);
  }
  std::vector<SearchHit> search(const char* typed, SearchFields fields, bool kludges = false) {
    // The request holds only a reference to the matcher, so it is a named local that outlives the
    // search.
    const TextMatcher matcher(typed);
    SearchRun run;
    EXPECT_TRUE(searchAllAreas(base, {matcher, fields, kludges}, run, [](const SearchProgress&) { return true; }));
    return run.hits;
  }
};

TEST_F(MessageSearchTest, FindsEachMessageOnceByItsFirstMatchingFieldInEveryArea) {
  add(1, "Luca Bianchi", "Gita a Roma", "Ciao\rci vediamo a ROMA\r");
  add(1, "Luca Bianchi", "Gita a Roma", "Ciao\r");
  add(1, "Anna Verdi", "Altro", "\x01MSGID: 2:332/100 roma\rNiente\r");
  add(2, "Roma Club", "Notizie", "Testo\r");
  add(3, "Pia", "Nulla", "Prima riga\rSiamo a Rom\x85!\r");

  // Four of the five messages are found. The third message of area 1 has the word only in its
  // control line, which is not searched unless kludges are shown.
  const std::vector<SearchHit> all = search("roma", {});
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].area, 1);
  EXPECT_EQ(all[0].message, 0);
  EXPECT_EQ(all[0].field, FoundIn::text);  // the line shows more than the subject
  EXPECT_EQ(all[0].lineStart, 5);
  EXPECT_EQ(all[1].message, 1);
  EXPECT_EQ(all[1].field, FoundIn::subject);
  EXPECT_EQ(all[2].area, 2);
  EXPECT_EQ(all[2].field, FoundIn::sender);
  EXPECT_EQ(all[3].area, 3);
  EXPECT_EQ(all[3].field, FoundIn::text);
  // "Prima riga" and its CR take 11 characters, so the second line starts at 11. It is 13 long,
  // and the match follows the 8 characters of "Siamo a "; the accented \x85 matches a plain "a".
  EXPECT_EQ(all[3].lineStart, 11);
  EXPECT_EQ(all[3].lineLength, 13);
  EXPECT_EQ(all[3].matchColumn, 8);

  EXPECT_EQ(search("roma", {false, false, false, true}).size(), 2u);
  EXPECT_EQ(search("roma", {false, false, false, true}, true).size(), 3u);  // the MSGID line too
  EXPECT_EQ(search("roma", {false, false, true, false}).size(), 2u);
  EXPECT_TRUE(search("roma", {false, false, false, false}).empty());
}

TEST_F(MessageSearchTest, StopsWhenAskedAndPassesOverADamagedRecord) {
  TestMessage odd;
  // The subject would match if this record were decoded, so a missing hit shows that it was passed
  // over.
  odd.method = 7;
  odd.subject = "parola";
  appendTestMessage(base, 1, odd);
  testing::writeTestArea(base, 2, 3 * kSearchCheckEvery, 2, [](int i) {
    TestMessage m;
    m.text = i % 2 ? "una parola\r" : "niente\r";
    return m;
  });
  const TextMatcher matcher("parola");
  SearchRun whole;
  EXPECT_TRUE(searchAllAreas(base, {matcher, {}}, whole, [](const SearchProgress&) { return true; }));
  // Every odd message of the 12288 matches, giving 6144 hits.
  EXPECT_EQ(whole.hits.size(), size_t(3 * kSearchCheckEvery / 2));
  EXPECT_EQ(whole.messagesRead, 1 + 3 * kSearchCheckEvery);

  SearchRun stopped;
  std::vector<SearchProgress> asked;
  EXPECT_FALSE(searchAllAreas(base, {matcher, {}}, stopped, [&](const SearchProgress& progress) {
    asked.push_back(progress);
    // The first question in each area carries message 0 and passes; the one at message 4096 of
    // area 2 stops the search. By then 4096 messages of that area and the damaged one have been
    // read, with 2048 hits.
    return progress.message < kSearchCheckEvery;
  }));
  EXPECT_EQ(stopped.hits.size(), size_t(kSearchCheckEvery / 2));
  ASSERT_EQ(asked.size(), 4u);  // areas 0 to 2, then within area 2
  EXPECT_EQ(asked.back().area, 2);
  EXPECT_EQ(asked.back().messagesRead, 1 + kSearchCheckEvery);
  EXPECT_EQ(asked.back().found, size_t(kSearchCheckEvery / 2));
}

}  // namespace
}  // namespace msgbase
