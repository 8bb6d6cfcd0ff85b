// Letter case as the DOS programs' C library made it: ASCII letters only, so
// the accented letters of the code page stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr int upperAscii(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
constexpr int lowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

inline std::string upperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = char(upperAscii(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace platform
