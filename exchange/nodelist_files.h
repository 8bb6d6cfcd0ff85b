// The nodelist files as they arrive: plain text, or packed in an archive
// named NODELIST.Z75, NODEDIFF.A82 and the like, of which the list is the
// one file.
#pragma once

#include <cstdint>
#include <string>

namespace exchange {

inline constexpr uint64_t kMaxNodelistBytes = 64ull << 20;

struct ListFileText {
  bool ok = false;
  std::string text;
  bool plain = false;  // the file is the list itself, not an archive
  std::string error;  // why it cannot be read
};

// The list in the file at `hostPath`: the file itself when it begins as a
// list does (with ";"), else the one file of the archive it is.
ListFileText readListFile(const std::string& hostPath);

}  // namespace exchange
