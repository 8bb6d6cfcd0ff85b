/*
 * Checks the ten template values, their expansion and the choice among personal quotes against
 * literal texts. A helper builds one fetched message; the first test compares the whole array made
 * from it, then changes single fields to reach the other ways a value is formed. The remaining
 * tests expand values for a new message and choose among three personal quotes that share a name
 * but differ in their areas.
 */
#include "reader/compose/quote_templates.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

// The date follows the layout the values are cut by: nine characters of date, two blanks, and the
// time from the 12th character on. The address has a zero last part, which the expected
// "2:332/101.0" still shows.
msgbase::FetchedMessage replied(std::string from) {
  msgbase::FetchedMessage m;
  m.fromName = std::move(from);
  m.toName = "Mario Rossi";
  m.date = "01 Jan 95  10:00:00";
  m.subject = "Prova";
  m.fromAddress.address = {2, 332, 101, 0};
  return m;
}

TEST(QuoteTemplates, ReplyValues) {
  const TemplateValues values = replyTemplateValues(replied("Alpha Beta Gamma"));
  const TemplateValues expected = {"ABG",         "Alpha Beta Gamma", "Alpha",         "01 Jan 95  10:00:00",
                                   "01 Jan 95",   "10:00:00",         "Prova",         "Mario Rossi",
                                   "2:332/101.0", "\r\n"};
  EXPECT_EQ(values, expected);
  EXPECT_EQ(expandCut("%0>", values, kMaxQuoteString), "ABG>");

  msgbase::FetchedMessage sysop = replied("Sysop");
  // Five characters end before both cuts, so the time part has to come out empty instead of
  // reaching past the string.
  sysop.date = "short";
  // A gateway address takes the place of the network address in %8: what follows the "@", or the
  // whole text when there is none.
  sysop.fromGateway = "john@example.org";
  const TemplateValues single = replyTemplateValues(sysop);
  EXPECT_EQ(single[0], "S");
  EXPECT_EQ(single[2], "Sysop");
  EXPECT_EQ(single[5], "");  // no time part in a short date
  EXPECT_EQ(single[8], "example.org");
  sysop.fromGateway = "no-at-sign";
  EXPECT_EQ(replyTemplateValues(sysop)[8], "no-at-sign");
}

TEST(QuoteTemplates, InitialsAndCuts) {
  EXPECT_EQ(initialsOf("  Anna   Maria Verdi "), "AMV");
  // A byte above 0x7F counts as a first letter and is kept as it is, and the small z is not
  // raised.
  EXPECT_EQ(initialsOf("\x8A" "mile z"), "\x8Az");
  std::string many;
  for (int i = 0; i < 20; ++i) many += "N ";
  EXPECT_EQ(initialsOf(many).size(), kMaxInitials);

  const TemplateValues values = newMessageTemplateValues("Anna", "Ciao", "Mario Rossi");
  // "%%" leaves a single percent sign, so the "%3%%" at the end gives ">No sense<" and then "%".
  EXPECT_EQ(expandCut("Dear %1,%9about %6, from %7 %3%%", values, 255), "Dear Anna,\nabout Ciao, from Mario Rossi >No sense<%");
  // The expansion would be 200 + 60 + 60 = 320 characters; the cut at 255 falls 55 characters into
  // the first name.
  EXPECT_EQ(expandCut(std::string(200, 'x') + "%1%1", newMessageTemplateValues(std::string(60, 'n'), "", ""), 255).size(),
            255u);
}

TEST(QuoteTemplates, PersonalQuoteChoice) {
  ReaderConfig config = defaultReaderConfig();
  auto quote = [](const char* name, const char* preamble, std::initializer_list<int16_t> areas) {
    PersonalQuote q;
    q.personName.assign(name);
    q.preamble.assign(preamble);
    q.quoteString.assign("%2>");
    // The length and not the array's contents tells how many areas count; an empty initializer
    // gives 0, the form that applies everywhere.
    q.areaListLength = uint8_t(areas.size());
    std::copy(areas.begin(), areas.end(), q.areaList.begin());
    return q;
  };
  // The order matters: area 5 stops at the first quote, while area 4 passes over it and takes the
  // second.
  const std::vector<PersonalQuote> quotes = {quote("Alpha Beta", "areas 3 and 5", {3, 5}),
                                             quote("ALPHA BETA", "everywhere", {}),
                                             quote("Alpha Beta", "never reached", {})};
  struct Case {
    const char* sender;
    int area;
    const char* preamble;
  } cases[] = {
      {"Alpha Beta", 5, "areas 3 and 5"},
      {"alpha beta", 3, "areas 3 and 5"},
      {"Alpha Beta", 4, "everywhere"},  // the first that applies wins
      {"Someone Else", 5, "You, %1, on %3 wrote:"},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseQuoteTemplates(config, quotes, c.sender, c.area).preamble, c.preamble)
      << c.sender << " in " << c.area;
  // Templates come back unexpanded, so the general quote string still holds its "%0".
  EXPECT_EQ(chooseQuoteTemplates(config, {}, "Alpha Beta", 5).quoteString, "%0>");

  const int16_t list[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_TRUE(personalQuoteApplies(7, 0, list));
  EXPECT_TRUE(personalQuoteApplies(2, 2, list));
  EXPECT_FALSE(personalQuoteApplies(3, 2, list));  // only the first `count` entries
  EXPECT_TRUE(personalQuoteApplies(10, 200, list));  // a damaged count reads no further than the list
}

}  // namespace
}  // namespace reader
