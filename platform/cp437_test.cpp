/*
 * Checks the code page in both directions and the UTF-8 encoder, with fixed samples for the glyphs
 * and a round trip over the bytes for the reverse search.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},    {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x0D, 0x266A},
      {0x1B, 0x2190},  {0x20, U' '},   {0x41, U'A'},   {0x7E, U'~'},   {0x7F, 0x2302},
      {0x80, 0x00C7},  {0x85, 0x00E0}, {0x8D, 0x00EC}, {0x9E, 0x20A7}, {0xB0, 0x2591},
      {0xB3, 0x2502},  {0xC4, 0x2500}, {0xDA, 0x250C}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
  }
}

TEST(Cp437, EveryByteHasAPrintableGlyphThatMapsBack) {
  // Starts at 1 because byte 0 shows as a blank, which maps back to 0x20 and not to 0.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_GE(glyph, 0x20u) << "byte " << byte;
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << "byte " << byte;  // C1 controls
    auto back = unicodeToCp437(glyph);
    ASSERT_TRUE(back.has_value()) << "byte " << byte;
    EXPECT_EQ(*back, byte);
  }
}

TEST(Cp437, TypedCharactersOutsideTheCodePageAreRefused) {
  EXPECT_FALSE(unicodeToCp437(0x20AC).has_value());  // euro sign
  EXPECT_FALSE(unicodeToCp437(0x4E2D).has_value());
  // Byte 0 has a glyph but no reverse entry, so code point 0 finds no byte.
  EXPECT_FALSE(unicodeToCp437(0x0000).has_value());
  EXPECT_EQ(unicodeToCp437(0x03B2), 0xE1);  // beta typed for the sharp s glyph
}

TEST(Cp437, Utf8Forms) {
  // The five bytes cover one-, two- and three-byte UTF-8 forms.
  EXPECT_EQ(cp437ToUtf8("A\x01\xB0\xDA\x8D"), "A\u263A\u2591\u250C\u00EC");
  std::string out;
  appendUtf8(out, 0x1F600);
  // Adds EF BF BD, the last three bytes expected below.
  appendUtf8(out, 0xD800);  // a lone surrogate is not a character
  EXPECT_EQ(out, "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace platform
