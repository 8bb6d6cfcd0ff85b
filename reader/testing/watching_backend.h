// A headless backend that keeps every screen it was asked to show, so that a
// test can see a notice that was on the screen while the program waited for a
// key and is gone by the time the call returns.
#pragma once

#include <string>

#include "platform/headless.h"

namespace reader::testing {

class WatchingBackend : public platform::HeadlessBackend {
 public:
  void present(const platform::ScreenBuffer& cells, const platform::CursorState& cursor) override {
    HeadlessBackend::present(cells, cursor);
    if (console == nullptr) return;
    for (const std::string& row : platform::screenRows(*console)) shown += row + "\n";
  }
  // The console whose screens are kept; none are kept while it is not set.
  const platform::Console* console = nullptr;
  std::string shown;  // every screen shown, one after the other
};

}  // namespace reader::testing
