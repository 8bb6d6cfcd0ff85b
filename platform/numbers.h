// Numbers typed by users or read from message texts, converted the way the DOS
// programs did: leading blanks, an optional sign, then decimal digits up to the
// first other character; no digits give 0. Callers cut the result to the width
// of their field.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace platform {

// The value of the leading number of `text`; saturates instead of overflowing.
inline int64_t leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 10 - 9;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < limit) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// The same, kept in the low 16 bits as a DOS int field keeps it.
inline int16_t leadingInt16(std::string_view text) {
  return int16_t(uint16_t(uint64_t(leadingNumber(text)) & 0xFFFF));
}

}  // namespace platform
