#include "reader/toolkit/alias.h"

#include <cstdio>

#include "platform/ascii_case.h"
#include "platform/dos_file.h"

namespace reader {
namespace {

// A line is read in pieces of at most this many characters.
constexpr int kPieceLength = 79;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The piece without its line end: LF or CR LF, both made by DOS and by Unix
// editors. A piece with no line end (cut from a long line, or the last line of
// the file) loses one trailing white-space character instead.
std::string_view withoutLineEnd(std::string_view piece) {
  if (!piece.empty() && piece.back() == '\n') {
    piece.remove_suffix(1);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
  } else if (!piece.empty() && (isBlank(piece.back()) || piece.back() == '\r')) {
    piece.remove_suffix(1);
  }
  return piece;
}

bool matches(std::string_view typed, std::string_view line) {
  if (line.size() < typed.size() + 2) return false;  // the comma and at least one character
  return platform::startsWithIgnoringAsciiCase(line, typed) && line[typed.size()] == ',';
}

}  // namespace

AliasLookup lookupAlias(std::string_view typed, std::string_view fileName, std::string& expansion) {
  platform::File file = platform::File::open(fileName, platform::FileMode::read);
  if (!file) return AliasLookup::cannotOpen;
  char buffer[kPieceLength + 1];
  while (std::fgets(buffer, sizeof buffer, file.stream())) {
    std::string_view line = withoutLineEnd(buffer);
    if (!matches(typed, line)) continue;
    line.remove_prefix(typed.size() + 1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    expansion.assign(line);
    return AliasLookup::found;
  }
  return AliasLookup::noMatch;
}

}  // namespace reader
