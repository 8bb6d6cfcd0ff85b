// The sample base on a headless screen, for the tests of the pick lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "msgbase/testing/test_base.h"
#include "reader/session/session.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader::testing {

// A click at a cell, for the scripts of the list tests.
struct Click {
  int column, row;
};

class PickListTest : public msgbase::testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    setUpScreen(screen.ctx);
  }

  // Queues the keys, then the clicks.
  void queue(const Script& script, std::initializer_list<Click> clicks = {}) {
    play(screen.backend, script);
    for (const Click& c : clicks) screen.backend.click(c.column, c.row);
  }

  // The result, or nothing when the list was still waiting when the script ended.
  template <typename Call>
  std::optional<int> run(Call call) {
    try {
      return call();
    } catch (const platform::HeadlessScriptEnded&) {
      return std::nullopt;
    }
  }

  uint8_t highlight() const {
    return platform::makeAttribute(screen.config.colour(ColourEntry::A), screen.config.colour(ColourEntry::M));
  }
  // The number at the start of a row, as the lists write it.
  int numberOnRow(int row, int width) const { return std::stoi(screen.text(1, row, width)); }
  // The entry under the highlight bar, or -1.
  int highlighted(int width) const {
    for (int row = 1; row < 25; ++row)
      if (screen.attributeAt(1, row) == highlight()) return numberOnRow(row, width);
    return -1;
  }
  int bells() const { return screen.backend.bellCount(); }

  ToolkitScreen screen;
  Session session{base, screen.console, screen.config};
};

}  // namespace reader::testing
