// Arbitrary bytes taken as the alias list and as the word typed: a found
// expansion is one piece of one line, never longer than a piece and never
// holding the line end. It may be empty: a line whose comma is followed by
// blanks only expands to nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "reader/toolkit/alias.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader input(data, size);
  const std::string typed(input.piece(80));
  const std::string name = fuzz::privateDirectory("alias_fuzz") + "/alias.lst";
  fuzz::writeFile(name, input.rest());

  std::string expansion;
  if (reader::lookupAlias(typed, name, expansion) == reader::AliasLookup::found) {
    if (expansion.size() > 79) std::abort();
    if (expansion.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
