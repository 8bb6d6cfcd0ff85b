// quorvex keeps every text in code page 437. Where the terminal speaks UTF-8,
// the words typed on the command line are turned into CP437 bytes, and what the
// program prints to a terminal is turned back into UTF-8. Output redirected to
// a file stays CP437, as the base and its logs are.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {


// The CP437 form of a UTF-8 word; nothing when it holds a character that the
// code page lacks. Bytes that are not valid UTF-8 are taken as CP437 already.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

// A stream that writes CP437 text to `terminal` as UTF-8 (control characters
// stay as they are, so line ends still work). Closing it does not close `terminal`.
std::FILE* openUtf8Writer(std::FILE* terminal);

}  // namespace quorvex
