// A reader session over the sample base and a headless screen, with stand-ins
// for the screens the spine hands its work to: the viewer plays back a list of
// command codes and every call is recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/testing/test_base.h"
#include "platform/le_bytes.h"
#include "reader/session/screens.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader::testing {

struct AreaChoice {
  bool setCurrent;
  bool fromTop;
  int first;
  bool operator==(const AreaChoice&) const = default;
};

class SpineTest : public msgbase::testing::SampleBaseTest {
 protected:
  SpineTest() {
    screens.viewMessage = [this](Session&, int area, int message) {
      viewed.push_back({area, message});
      if (codes.empty()) throw platform::HeadlessScriptEnded();
      Command code = commandOf(codes.front());
      codes.pop_front();
      return code;
    };
    screens.messageList = [this](Session&) { ++lists; };
    screens.selectArea = [this](Session& s, bool setCurrent, bool fromTop, int first) {
      choices.push_back({setCurrent, fromTop, first});
      if (areaToChoose >= 0 && setCurrent) enterArea(s, areaToChoose);
      return int(s.state.currentArea);
    };
    screens.exportMessage = [](Session&, platform::File&, bool) {};
    screens.dosShell = [this](Session&, int language) {
      shells.push_back(language);
      return 0;
    };
    screens.editMessageText = [this](Session&, std::string_view titleName) {
      edits.emplace_back(titleName);
      return 0;  // not saved: the command ends there
    };
    screens.setup = [this](Session& s) {
      ++setups;
      if (duringSetup) duringSetup(s);
    };
  }

  // A zeroed LastRead.Vyn for the 64 areas, and the pointer of a user and area.
  void writeLastRead() { platform::testing::writeHostFile("msg/LastRead.Vyn", std::string(16 * 64, '\0')); }
  void setLastReadEntry(int user, int area, int16_t value) {
    std::string file = platform::testing::readHostFile("msg/LastRead.Vyn");
    platform::storeI16(reinterpret_cast<uint8_t*>(file.data()) + 2 * (user * 64 + area), value);
    platform::testing::writeHostFile("msg/LastRead.Vyn", file);
  }
  int16_t lastReadEntry(int user, int area) {
    std::string file = platform::testing::readHostFile("msg/LastRead.Vyn");
    return platform::loadI16(reinterpret_cast<const uint8_t*>(file.data()) + 2 * (user * 64 + area));
  }
  void addMessages(int area, int count, msgbase::testing::TestMessage message = {}) {
    for (int i = 0; i < count; ++i) msgbase::testing::appendTestMessage(base, area, message);
  }
  // Makes the area current with user 0 known, as the start-up leaves it.
  void readArea(int area, int message) {
    session.state.userKnown = true;
    session.state.currentUser = 0;
    enterArea(session, area);
    session.state.currentMessage = int16_t(message);
  }
  bool screenShows(std::string_view text) const {
    for (const std::string& row : platform::screenRows(screen.console))
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  ToolkitScreen screen;
  Session session{base, screen.console, screen.config};
  Screens screens;
  std::deque<int> codes;                      // what the viewer returns, in turn
  std::vector<std::pair<int, int>> viewed;    // (area, message) of each viewer call
  std::vector<AreaChoice> choices;            // each call of the area selection
  int areaToChoose = -1;                      // what the selection picks; -1 leaves it
  int lists = 0;
  std::vector<int> shells;
  std::vector<std::string> edits;  // the title name of each edit of the message text
  int setups = 0;
  std::function<void(Session&)> duringSetup;  // what the setup's stand-in does
};

}  // namespace reader::testing
