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

// The two texts are equal without regard to the case of ASCII letters.
constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperAscii(static_cast<unsigned char>(a[i])) != upperAscii(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// `text` begins with `prefix` without regard to the case of ASCII letters.
constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace platform
