// Name aliases for input lines, from the plain text file "alias.lst".
//
// Each line is an alias, a comma, optional blanks and the expansion, such as
// "jd, John Doe". There is no comment syntax: a line that does not match is
// skipped. Lines are read in pieces of at most 79 characters, each piece tried
// as a line of its own.
#pragma once

#include <string>
#include <string_view>

namespace reader {

inline constexpr std::string_view kAliasFileName = "alias.lst";

enum class AliasLookup {
  found = 0,
  cannotOpen = -1,
  noMatch = -2,
};

// Finds the first line whose alias is exactly `typed` (ASCII case ignored) and
// that has something after its comma; `expansion` then holds the text after
// the comma and its blanks, without the line end. `expansion` is left alone
// when nothing is found.
AliasLookup lookupAlias(std::string_view typed, std::string_view fileName, std::string& expansion);

}  // namespace reader
