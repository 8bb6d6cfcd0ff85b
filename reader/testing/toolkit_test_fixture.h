// A headless screen with the reader's default configuration, for the tests of
// the toolkit and of the screens drawn through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader::testing {

struct ToolkitScreen {
  explicit ToolkitScreen(bool pointer = true)
      : console((backend.setPointer(pointer), backend)), ctx{console, config} {
    backend.setIdlePollLimit(1000);
  }

  platform::HeadlessBackend backend;
  ReaderConfig config = defaultReaderConfig();
  platform::Console console;
  ScreenContext ctx;

  std::string text(int column, int row, int length) const {
    return platform::screenText(console, column, row, length);
  }
  uint8_t attributeAt(int column, int row) const { return console.cellAt(column, row).attribute; }
};

// A key of a script: a character code, or an extended key by its scan code.
struct ScriptKey {
  uint8_t code = 0;
  uint8_t scan = 0;
};
using Script = std::vector<ScriptKey>;

inline Script keys(std::string_view typed) {
  Script script;
  for (unsigned char c : typed) script.push_back({c, 0});
  return script;
}
inline Script extended(uint8_t scan) { return {{0, scan}}; }
inline Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline void play(platform::HeadlessBackend& backend, const Script& script) {
  for (const ScriptKey& k : script) {
    if (k.code == 0)
      backend.extendedKey(k.scan);
    else
      backend.key(k.code);
  }
}

// Every cell of the screen, to compare a screen before and after.
inline std::vector<platform::Cell> allCells(const platform::Console& console) {
  std::vector<platform::Cell> cells;
  for (int row = 1; row <= console.screenLength(); ++row)
    for (int column = 1; column <= console.screenWidth(); ++column)
      cells.push_back(console.cellAt(column, row));
  return cells;
}

}  // namespace reader::testing
