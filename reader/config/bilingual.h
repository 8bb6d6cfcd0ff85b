// A text the user sees, in its two languages. Each screen keeps its texts in a
// table of these beside it; the configured language picks one where it is shown.
#pragma once

#include <string_view>

#include "reader/config/reader_config.h"

namespace reader {

struct Bilingual {
  std::string_view english;
  std::string_view italian;
};

inline std::string_view pick(const ReaderConfig& config, const Bilingual& text) {
  return config.italian() ? text.italian : text.english;
}

}  // namespace reader
