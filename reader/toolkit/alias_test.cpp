/*
 * Checks the alias lookup against small files written into a scratch directory. A known text in
 * the expansion beforehand shows whether a failed lookup left it alone. The cases cover matching
 * of the whole alias, a line longer than one reading piece and an absent file.
 */
#include "reader/toolkit/alias.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_dir.h"

namespace reader {
namespace {

using platform::testing::ScratchDir;
using platform::testing::writeHostFile;

TEST(Alias, FindsTheWholeAliasOnly) {
  ScratchDir scratch;
  // The name differs in case from kAliasFileName, so the lookup has to find the file whatever the
  // case of its name.
  writeHostFile("Alias.Lst",
                "bob,\n"                     // comma ends the line: skipped
                "no comma here\n"
                "jd, John Doe\n"
                "jdx,Jane Dix  \r\n"         // DOS line end; blanks before it stay
                "mr,\tMario Rossi\n"
                "bob,Bob Second");           // last line without a line end
  struct Case {
    const char* typed;
    AliasLookup result;
    const char* expansion;
  };
  const Case cases[] = {
      {"jd", AliasLookup::found, "John Doe"},
      {"JD", AliasLookup::found, "John Doe"},
      {"jDx", AliasLookup::found, "Jane Dix  "},
      {"mr", AliasLookup::found, "Mario Rossi"},
      {"bob", AliasLookup::found, "Bob Second"},
      {"j", AliasLookup::noMatch, "(kept)"},       // a prefix of an alias
      {"jd, John", AliasLookup::noMatch, "(kept)"},
      {"nobody", AliasLookup::noMatch, "(kept)"},
  };
  // "jd, John" misses because the line goes on with a blank after those 8 characters, where a
  // comma is needed.
  for (const Case& c : cases) {
    std::string expansion = "(kept)";
    EXPECT_EQ(lookupAlias(c.typed, kAliasFileName, expansion), c.result) << c.typed;
    EXPECT_EQ(expansion, c.expansion) << c.typed;
  }
}

TEST(Alias, LongLinesAreReadInPieces) {
  ScratchDir scratch;
  // The second piece of the 100-character line starts at its 80th character.
  std::string line(79, 'x');
  // These 13 characters bring the line to 92, so 8 times "y" fill it to 100.
  line += "ab, Cut Piece";
  line += std::string(100 - line.size(), 'y');
  writeHostFile("alias.lst", line + "\n");
  std::string expansion;
  EXPECT_EQ(lookupAlias("ab", kAliasFileName, expansion), AliasLookup::found);
  EXPECT_EQ(expansion, "Cut Piece" + std::string(100 - 92, 'y'));
  // The first piece is exactly these 79 characters, with no room for a comma and an expansion
  // after them.
  EXPECT_EQ(lookupAlias(std::string(79, 'x'), kAliasFileName, expansion), AliasLookup::noMatch);
}

TEST(Alias, MissingFile) {
  ScratchDir scratch;
  std::string expansion = "same";
  EXPECT_EQ(lookupAlias("jd", kAliasFileName, expansion), AliasLookup::cannotOpen);
  EXPECT_EQ(expansion, "same");
}

}  // namespace
}  // namespace reader
