// printf-style formatting into a std::string, for the programs' own texts,
// which are printf formats with the DOS programs' exact wording.
#pragma once

#include <string>

namespace platform {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
