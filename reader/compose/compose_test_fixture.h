// A reader session over the sample base for the composition's tests: the real
// area and origin selections and export, a scripted stand-in for the editor,
// and helpers to read back what was stored.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/testing/scratch_dir.h"
#include "reader/outside/export.h"
#include "reader/reading/area_selection.h"
#include "reader/session/screens.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader::testing {

// One step of a script: typed keys, an extended key, or a click.
struct Input {
  std::string typed;
  int column = 0, row = 0;  // a click when column is not 0
  uint8_t scan = 0;         // an extended key when not 0
};
inline Input click(int column, int row) { return {"", column, row, 0}; }
inline Input extendedInput(uint8_t scan) { return {"", 0, 0, scan}; }

class ComposeTest : public msgbase::testing::SampleBaseTest {
 protected:
  ComposeTest() {
    screens.selectArea = selectArea;
    screens.exportMessage = exportMessage;
    screens.dosShell = [this](Session&, int) {
      ++shells;
      return 0;
    };
    screens.editMessageText = [this](Session&, std::string_view titleName) {
      edits.emplace_back(titleName);
      if (!saveEdits) return 0;
      platform::File file = platform::File::open("MsgTmp", platform::FileMode::append);
      file.write(typedInEditor.data(), typedInEditor.size());
      return 1;
    };
  }

  void SetUp() override {
    SampleBaseTest::SetUp();
    setUpScreen(screen.ctx);
  }

  void queue(const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
      if (input.column != 0)
        screen.backend.click(input.column, input.row);
      else if (input.scan != 0)
        screen.backend.extendedKey(input.scan);
      else
        screen.backend.type(input.typed);
    }
  }

  // Makes the area current with user 0 known, on message `message`.
  void readArea(int area, int message = 0) {
    session.state.userKnown = true;
    session.state.currentUser = 0;
    enterArea(session, area);
    session.state.currentMessage = int16_t(message);
  }

  // Appends a message whose header names the sender's and the addressee's net
  // and node, as netmail keeps them.
  void addMessage(int area, const msgbase::testing::TestMessage& message, msgbase::NetAddress from = {},
                  msgbase::NetAddress to = {}) {
    msgbase::testing::appendTestMessage(base, area, message);
    const int number = msgbase::messageCountOf(base, area) - 1;
    const int32_t offset = msgbase::readIndexRecord(base, area, number).textOffset;
    platform::File text = platform::File::open(msgbase::textFileName(base, area), platform::FileMode::update);
    uint8_t bytes[msgbase::kMessageHeaderSize];
    text.seek(offset);
    text.readExact(bytes, sizeof bytes);
    msgbase::MessageHeader header;
    header.load(bytes);
    header.origNet = from.net;
    header.origNode = from.node;
    header.destNet = to.net;
    header.destNode = to.node;
    header.store(bytes);
    text.seek(offset);
    text.write(bytes, sizeof bytes);
  }

  int count(int area) { return msgbase::messageCountOf(base, area); }
  msgbase::FetchedMessage stored(int area, int number) { return msgbase::fetchMessage(base, area, number); }
  std::string messageTextFile() { return platform::testing::readHostFile(platform::hostPath("MsgTmp")); }

  bool screenShows(std::string_view text) const {
    for (const std::string& row : platform::screenRows(screen.console))
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  int bells() const { return screen.backend.bellCount(); }

  ToolkitScreen screen;
  Session session{base, screen.console, screen.config};
  Screens screens;
  std::vector<std::string> edits;  // title names the editor was opened with
  bool saveEdits = true;
  std::string typedInEditor;       // appended to "MsgTmp" by each saved edit
  int shells = 0;
};

}  // namespace reader::testing
