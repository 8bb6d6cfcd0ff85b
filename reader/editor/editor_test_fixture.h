// The editing step on a headless screen over the sample base, with "MsgTmp"
// in the test's scratch directory.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "msgbase/testing/test_base.h"
#include "platform/keys.h"
#include "platform/testing/scratch_dir.h"
#include "reader/editor/edit_message_text.h"
#include "reader/testing/toolkit_test_fixture.h"
#include "reader/testing/watching_backend.h"

namespace reader::testing {

// What the entry returns, and what the tests call it when the editor still
// waited for input at the end of the script.
inline constexpr int kSaved = 1;
inline constexpr int kAbandoned = 0;
inline constexpr int kStillWaiting = -1;

inline Script saveKey() { return keys("\x1a"); }
inline Script escapeKey() { return keys("\x1b"); }

class EditorTest : public msgbase::testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    backend.setIdlePollLimit(1000);
    ::setenv("COMSPEC", "/bin/sh", 1);
  }
  void TearDown() override { ::unsetenv("COMSPEC"); }

  // Edits "MsgTmp" (written first with `file` when given) with `script`
  // queued: the entry's result, or kStillWaiting when the editor still waited
  // for input at the end of the script.
  int edit(const std::optional<std::string>& file, const Script& script, std::string_view name = "Luca Bianchi") {
    if (file) platform::testing::writeHostFile("MsgTmp", *file);
    play(backend, script);
    try {
      return editMessageText(session, name);
    } catch (const platform::HeadlessScriptEnded&) {
      return kStillWaiting;
    }
  }
  std::string msgTmp() const { return platform::testing::readHostFile("MsgTmp"); }
  // A row up to the clock's column, trailing blanks cut.
  std::string row(int r) const {
    std::string text = platform::screenText(console, 1, r, 69);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int bells() const { return backend.bellCount(); }
  void watchScreens() { backend.console = &console; }

  WatchingBackend backend;
  ReaderConfig config = defaultReaderConfig();
  platform::Console console{backend};
  Session session{base, console, config};
};

}  // namespace reader::testing
