/*
 * Checks personal quotes at two levels. The plain tests call the table and area-list functions
 * directly, while the fixture tests write a configuration file, feed a script of keys to the setup
 * and then look at the screen or at the saved bytes. The scripts start at the main menu, where Q
 * opens the quotes menu; those ending in MXY go back, leave the setup and answer yes to saving.
 */
#include <gtest/gtest.h>

#include "reader/setup/personal_quotes.h"
#include "reader/setup/setup_test_fixture.h"

namespace reader {
namespace {

using testing::SetupTest;

TEST(PersonalQuotes, SortingPutsTheFreeSlotsFirstAndKeepsEqualNamesInOrder) {
  // Slots 1 and 4 get no name and so stay free, placed among the occupied ones to show that
  // sorting gathers them.
  std::vector<PersonalQuote> table(6);
  table[0].personName.assign("mario rossi");
  table[2].personName.assign("Anna Verdi");
  table[3].personName.assign("MARIO ROSSI");
  table[3].quoteString.assign("second");  // the same name in another case, later in the table
  table[5].personName.assign("bruno Neri");
  table[4].preamble.assign("a free slot keeps its bytes");
  sortPersonalQuotes(table);
  std::vector<std::string> names;
  for (const PersonalQuote& quote : table) names.push_back(quote.personName.str());
  EXPECT_EQ(names, (std::vector<std::string>{"", "", "Anna Verdi", "bruno Neri", "mario rossi", "MARIO ROSSI"}));
  // Slot 1 was free before slot 4, so the preamble set in slot 4 must turn up second.
  EXPECT_EQ(table[1].preamble.str(), "a free slot keeps its bytes");  // the free slots in their order
  EXPECT_EQ(table[5].quoteString.str(), "second");
}

TEST(PersonalQuotes, TheAreaListTakesAndGivesBack) {
  PersonalQuote quote;
  for (int16_t area : {3, 5, 7}) EXPECT_EQ(toggleQuoteArea(quote, area), AreaToggle::added);
  EXPECT_EQ(toggleQuoteArea(quote, 5), AreaToggle::removed);
  EXPECT_EQ(quote.areaListLength, 2);
  EXPECT_EQ(quote.areaList[0], 3);
  EXPECT_EQ(quote.areaList[1], 7);
  // The entry vacated at the end is cleared, not just left outside the count.
  EXPECT_EQ(quote.areaList[2], 0);
  // Two areas remain after the removal, so these eight fill the list to ten and 99 finds no room.
  for (int16_t area = 10; area < 18; ++area) toggleQuoteArea(quote, area);
  EXPECT_EQ(toggleQuoteArea(quote, 99), AreaToggle::listFull);
  EXPECT_EQ(quote.areaListLength, 10);
  quote.areaListLength = 200;  // a damaged count reads as the whole list
  EXPECT_EQ(quoteAreaCount(quote), 10u);
  // The removal starts from the bounded count of 10, so it also replaces the damaged 200 with 9.
  EXPECT_EQ(toggleQuoteArea(quote, 3), AreaToggle::removed);
  EXPECT_EQ(quote.areaListLength, 9);
}

TEST(PersonalQuotes, NamesAreFoundWithoutRegardToCase) {
  std::vector<PersonalQuote> table(3);
  table[1].personName.assign("Anna Verdi");
  EXPECT_EQ(findPersonalQuote(table, "ANNA verdi"), 1u);
  // The whole name has to match; a first name alone finds nothing.
  EXPECT_FALSE(findPersonalQuote(table, "Anna"));
  EXPECT_FALSE(findPersonalQuote(table, ""));  // a free slot is no quote
  EXPECT_EQ(firstFreeSlot(table), 0u);
}

TEST_F(SetupTest, PersonalQuotesAreAddedChangedRemovedAndSorted) {
  writeFile(fileBytes(defaultReaderConfig(), {quoteFor("Zeno Cosini"), quoteFor("Bruno Neri")}));
  // The area entries 3, 5, 7 and 5 again toggle, so 5 ends up outside the list. Changing the
  // name's case between commands shows that lookup ignores it, and the space after the unknown
  // name dismisses the notice.
  run("Q"
      "Ajohn doe\r%0>\rHi %1!\r"  // added, the name with capitals at word starts
      "CJOHN DOE\rA3\r"
      "Cjohn doe\rA5\r"
      "Cjohn doe\rA7\r"
      "Cjohn doe\rA5\r"
      "Cjohn doe\rM\x19JD>\r"  // the quote string emptied and typed again
      "CNobody\r "             // not found
      "RBruno Neri\r"          // removed from the middle
      "S"
      "MXY");
  EXPECT_TRUE(screen.backend.scriptEnded());
  EXPECT_EQ(savedNames(), (std::vector<std::string>{"John Doe", "Zeno Cosini"}));
  const std::string bytes = file();
  // Two records and no more: the free slots, which sorting put at the front of the table, are not
  // written.
  ASSERT_EQ(bytes.size(), kReaderConfigSize + 2 * kPersonalQuoteSize);
  PersonalQuoteBytes record;
  // John Doe sorts before Zeno Cosini, so his is the first record after the configuration.
  std::copy_n(bytes.begin() + kReaderConfigSize, record.size(), record.begin());
  const PersonalQuote john = decodePersonalQuote(record);
  EXPECT_EQ(john.quoteString.str(), "JD>");
  EXPECT_EQ(john.preamble.str(), "Hi %1!");
  EXPECT_EQ(john.areaListLength, 2);
  EXPECT_EQ(john.areaList[0], 3);
  EXPECT_EQ(john.areaList[1], 7);
}

TEST_F(SetupTest, TheEntryBoxShowsTheQuoteAndItsAreas) {
  PersonalQuote anna = quoteFor("Anna Verdi");
  toggleQuoteArea(anna, 4);
  toggleQuoteArea(anna, 12);
  writeFile(fileBytes(defaultReaderConfig(), {anna}));
  typeAndStop("QCanna verdi\r");
  EXPECT_EQ(screen.text(2, 10, 3), "\xDA\xC4\xC4");
  // The frame, the 16-character label, the 36-column name, 23 blanks and the closing frame add up
  // to 77.
  EXPECT_EQ(screen.text(2, 11, 77),
            "\xB3 Sender's name: " + leftAligned("Anna Verdi", 36) + std::string(23, ' ') + "\xB3");
  EXPECT_EQ(screen.text(2, 12, 28), "\xB3 Quote string:  >          ");
  EXPECT_EQ(screen.text(2, 14, 20), "\xB3 Dear Anna Verdi:  ");
  EXPECT_EQ(screen.text(2, 15, 20), "\xB3    Areas: 4 12    ");
  // The bottom edge is on row 16 because the box for a change includes the area row.
  EXPECT_EQ(screen.text(2, 16, 3), "\xC0\xC4\xC4");
  EXPECT_EQ(screen.text(1, 18, 28), "What do you want to change: ");
  EXPECT_EQ(screen.attributeAt(1, 18), platform::makeAttribute(3, 0));   // T on A
  EXPECT_EQ(screen.attributeAt(5, 11), platform::makeAttribute(14, 4));  // K on L
}

TEST_F(SetupTest, FullListsAreRefused) {
  PersonalQuote anna = quoteFor("Anna Verdi");
  for (int16_t area = 0; area < 10; ++area) toggleQuoteArea(anna, area);
  // Every slot is taken, so the addition is refused before a name is asked for and the space only
  // dismisses the notice.
  std::vector<PersonalQuote> quotes(kMaxPersonalQuotes, quoteFor("Someone"));
  quotes[0] = anna;
  writeFile(fileBytes(defaultReaderConfig(), quotes));
  const std::string before = file();
  const int bells = screen.backend.bellCount();
  run("QA "
      "Canna verdi\rA42\r "
      "MXY");
  // One bell for the full table and one for the full area list; a stray key taken as a wrong
  // command would add another.
  EXPECT_EQ(screen.backend.bellCount(), bells + 2);
  // The script does save, so equal bytes show both that the refusals changed nothing and that a
  // load and save give back the same file.
  EXPECT_EQ(file(), before);
  EXPECT_TRUE(screen.backend.scriptEnded());
}

TEST_F(SetupTest, TheListWaitsAfterEveryPage) {
  std::vector<PersonalQuote> quotes;
  for (char c = 'A'; c < 'A' + 8; ++c) quotes.push_back(quoteFor(std::string(1, c) + " Person"));
  writeFile(fileBytes(defaultReaderConfig(), quotes));
  typeAndStop("QL");
  // Seven quotes fill a page; the key after it shows the eighth.
  EXPECT_EQ(platform::screenRow(screen.console, 1).substr(0, 12), "For A Person");
  // Seven quotes of three lines fill rows 1 to 21, which puts the prompt on row 22.
  EXPECT_EQ(platform::screenRow(screen.console, 22).substr(0, 13), "Press any key");
  typeAndStop("QL ");
  EXPECT_EQ(platform::screenRow(screen.console, 1).substr(0, 12), "For H Person");
  EXPECT_EQ(platform::screenRow(screen.console, 2).substr(0, 24), "  Preamble: Dear H Perso");
}

}  // namespace
}  // namespace reader
