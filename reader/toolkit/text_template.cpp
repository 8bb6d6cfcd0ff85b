/*
 * Expands a pattern in a single pass from left to right, so a "%" inside an inserted value is not
 * expanded again.
 */
#include "reader/toolkit/text_template.h"

namespace reader {

std::string expandTemplate(std::string_view pattern, std::span<const std::string> values) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (c != '%' || next == '\0') {
      out += c;
    } else if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      // One digit counts: "%12" gives values[1] followed by "2".
      size_t index = size_t(next - '0');
      if (index < values.size()) out += values[index];
      ++i;
    } else {
      out += c;
      out += next;
      ++i;
    }
  }
  return out;
}

}  // namespace reader
