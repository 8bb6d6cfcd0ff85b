#include "msgbase/text_match.h"

#include <gtest/gtest.h>

#include <random>

namespace msgbase {
namespace {

struct ShortCase {
  const char* typed;
  const char* text;
  bool found;
};

// Case, accents both ways, the apostrophe for an accent, CP437 bytes that are
// not letters, and texts that must not match.
const ShortCase kShortCases[] = {
    {"rossi", "Mario ROSSI", true},
    {"MARIO", "mario rossi", true},
    {"citta", "La citt\x85 di Roma", true},
    {"citt\x85", "la citta di Roma", true},
    {"CITT\x85", "la citt\x85", true},
    {"citta'", "la citt\x85 di Roma", true},
    {"citta'", "la citta' di Roma", true},
    {"perch\x82", "PERCH\x90 no", true},
    {"l'acqua", "lacqua", false},
    {"l'acqua", "L'ACQUA fresca", true},
    {"m\x81ller", "Herr Muller", true},
    {"muller", "Herr M\x9Aller", true},
    {"na\x8Bve", "naive", true},
    {"\xC4\xC4", "---\xC4\xC4\xC4---", true},
    {"\xC4\xC4", "-----", false},
    {"\xE1", "ss", false},
    {"citta", "cit ta", false},
    {"", "anything", false},
    {"   ", "a   b", false},
    {"rossi mario", "Mario Rossi", false},
};

TEST(TextMatcher, FindsTypedTextsWithoutCaseOrAccents) {
  for (const ShortCase& c : kShortCases)
    EXPECT_EQ(TextMatcher(c.typed).matches(c.text), c.found) << c.typed << " in " << c.text;
}

constexpr std::string_view kNoMatch{};

struct TextCase {
  const char* typed;
  std::string_view text;
  bool kludgesShown;
  std::string_view line;  // the line reported; kNoMatch for none
};

const TextCase kTextCases[] = {
    {"ciao", "\x01MSGID: 2:332/100 ciao\rCiao a tutti\r", false, "Ciao a tutti"},
    {"msgid", "\x01MSGID: 2:332/100 1234\rCiao\r", false, kNoMatch},
    {"msgid", "\x01MSGID: 2:332/100 1234\rCiao\r", true, "\x01MSGID: 2:332/100 1234"},
    // A kludge that ends at a soft line break: the text after it is shown.
    {"tutti", "\x01PID: X\x8D" "a tutti\r", false, "a tutti"},
    {"pid", "\x01PID: X\x8D" "a tutti\r", false, kNoMatch},
    // The soft break that ends a hidden kludge folds as "i": passed over, not found for ever.
    {"i", "\x01PID: X\x8D" "ciao\r", false, "ciao"},
    {"i", "\x01PID: X\x8D", false, kNoMatch},
    // SEEN-BY lines do not begin with 0x01: they are shown, so searched.
    {"seen-by", "Testo\rSEEN-BY: 332/100\r", false, "SEEN-BY: 332/100"},
    {"terza", "prima\nseconda\r\nterza riga", false, "terza riga"},
    // Bytes of any value are only bytes.
    {"x", std::string_view("a\0x\rb", 5), false, std::string_view("a\0x", 3)},
};

TEST(TextMatcher, ReportsTheShownLineOfTheFirstMatch) {
  for (const TextCase& c : kTextCases) {
    const TextMatcher matcher(c.typed);
    const std::optional<LineMatch> match = matcher.findInText(c.text, c.kludgesShown);
    if (c.line.data() == nullptr) {
      EXPECT_FALSE(match) << c.typed;
      continue;
    }
    ASSERT_TRUE(match) << c.typed;
    EXPECT_EQ(c.text.substr(match->lineStart, match->lineEnd - match->lineStart), c.line) << c.typed;
    EXPECT_GE(match->at, match->lineStart);
    EXPECT_LE(match->at + matcher.length(), match->lineEnd);
  }
}

// The scan looks at sixteen places at once: every match it reports, from any
// place on, is the first one a search of the folded copy finds, whatever
// lanes the first, second and last characters fall in, in texts of every
// length around the lane size, with the bytes of every case and accent.
TEST(TextMatcher, ScanFindsWhatTheFoldedTextHolds) {
  std::mt19937 random(29);
  const std::string alphabet = "cCaAoO\x87\x80\x85\x95\x93 .-@`\x01\r\xC4\x91\x92\x8D";
  auto draw = [&](size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string typed = draw(1 + random() % 5);
    const TextMatcher matcher(typed);
    if (matcher.empty()) continue;
    std::string text = draw(random() % 70);
    text.insert(random() % (text.size() + 1), typed);  // most texts hold it at least once
    std::string folded;
    foldInto(text, folded);
    for (size_t from = 0; from <= text.size() + 1; ++from)
      ASSERT_EQ(matcher.find(text, from), folded.find(matcher.needle(), from))
          << "typed " << testing::PrintToString(typed) << " in " << testing::PrintToString(text) << " from " << from;
  }
}

}  // namespace
}  // namespace msgbase
