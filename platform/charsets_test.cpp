/*
 * Checks the conversions with tables of raw bytes and expected CP437 text, then sends the byte
 * values 1 to 255 out as UTF-8 and back. The last table fixes when the user's text counts as UTF-8
 * at all.
 */
#include "platform/charsets.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Charsets, TextsBecomeCp437WithStandInsCounted) {
  struct Case {
    std::string text;
    Charset charset;
    TextUse use;
    std::string cp437;
    size_t standIns;
  };
  const Case cases[] = {
      {"plain", Charset::utf8, TextUse::body, "plain", 0},
      {"Perch\u00e9 s\u00ec", Charset::utf8, TextUse::word, "Perch\x82 s\x8d", 0},
      {"\u250c\u2500\u2510", Charset::utf8, TextUse::field, "\xda\xc4\xbf", 0},
      {"euro \u20ac", Charset::utf8, TextUse::field, "euro ?", 1},
      {"\xc0\xaf", Charset::utf8, TextUse::word, "??", 2},  // an overlong slash is no slash
      {"\xed\xa0\x80", Charset::utf8, TextUse::word, "?", 1},  // a surrogate
      {"cut \xe2\x94", Charset::utf8, TextUse::word, "cut ?", 1},
      // The glyphs of control bytes: kept in a word, never in a message.
      {"\u263a\u266a", Charset::utf8, TextUse::word, "\x01\x0d", 0},
      {"\u263a\u266a", Charset::utf8, TextUse::field, "??", 2},
      {"\x01ctl\r", Charset::utf8, TextUse::body, "\x01ctl\r", 0},
      {"citt\xE0 \xDE", Charset::latin1, TextUse::body, "citt\x85 ?", 1},
      {"\x82\xB5\xD0", Charset::cp850, TextUse::body, "\x82??", 2},
      {"\x84\xA0", Charset::cp866, TextUse::body, "??", 2},
      {"\x82\xB0\x8D", Charset::cp437, TextUse::body, "\x82\xB0\x8D", 0},
  };
  for (const Case& c : cases) {
    Cp437Text got = toCp437(c.text, c.charset, c.use);
    EXPECT_EQ(got.text, c.cp437) << c.text;
    EXPECT_EQ(got.standIns, c.standIns) << c.text;
  }
}

TEST(Charsets, UserTextGoesOutAndComesBackWhole) {
  std::string every;
  // Zero is left out; every other byte takes part, control bytes and 0x8D included.
  for (int byte = 1; byte < 256; ++byte) every.push_back(char(byte));
  const std::string utf8 = toUserText(every, Charset::utf8);
  EXPECT_TRUE(validUtf8(utf8));
  EXPECT_EQ(toUserText("\x01TZUTC\r\n\t\x85", Charset::utf8), "\x01TZUTC\r\n\t\u00e0");
  // The use is field because a body would turn the returning 0x8D into two letters, and the texts
  // would differ.
  EXPECT_EQ(userTextToCp437(utf8, Charset::utf8, TextUse::field).text, every);
  EXPECT_EQ(toUserText(every, Charset::cp437), every);
}

// Both conditions are needed: the same UTF-8 bytes are converted under a UTF-8 locale and kept as
// they are under a CP437 one.
TEST(Charsets, UserTextIsUtf8OnlyWhenValidAndTheLocaleSaysSo) {
  struct Case {
    std::string bytes;
    Charset locale;
    std::string cp437;
  };
  const Case cases[] = {
      {"citt\u00e0", Charset::utf8, "citt\x85"},
      {"citt\x85", Charset::utf8, "citt\x85"},          // CP437 from a DOS point: not UTF-8
      {"caf\xc3\xa9 \x85", Charset::utf8, "caf\xc3\xa9 \x85"},  // one stray byte: the whole file is CP437
      {"citt\u00e0", Charset::cp437, "citt\xc3\xa0"},  // under a C locale, bytes are CP437
  };
  for (const Case& c : cases) EXPECT_EQ(userTextToCp437(c.bytes, c.locale, TextUse::field).text, c.cp437) << c.bytes;
}

}  // namespace
}  // namespace platform
