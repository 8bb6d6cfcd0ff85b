// printf-style formatting into a std::string, for the programs' own texts,
// which are printf formats with the DOS programs' exact wording.
#pragma once

#include <string>

namespace platform {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Another program's words (a library's error, a peer's log line) as one line
// of plain text: control bytes become blanks, and blanks at the end go.
std::string singleLine(std::string text);

}  // namespace platform
