#include "msgbase/text_match.h"

#include <gtest/gtest.h>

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
  std::string scratch;
  for (const TextCase& c : kTextCases) {
    const TextMatcher matcher(c.typed);
    const std::optional<LineMatch> match = matcher.findInText(c.text, c.kludgesShown, scratch);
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

}  // namespace
}  // namespace msgbase
