/*
 * Formats printf-style text in two passes, measuring then writing, and flattens text to one line.
 */
#include "platform/format.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // Measuring uses up the list it reads, so the writing pass needs its own.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, args);
  va_end(args);
  return text;
}

std::string singleLine(std::string text) {
  // Blanking comes before trimming, so "ok\r\n" ends as "ok".
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace platform
