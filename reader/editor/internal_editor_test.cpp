#include "reader/editor/internal_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/editor/editor_test_fixture.h"

namespace reader {
namespace {

using testing::EditorTest;
using testing::escapeKey;
using testing::extended;
using testing::keys;
using testing::kStillWaiting;
using testing::saveKey;
using testing::Script;
namespace scan = platform::keys::scan;

constexpr int kSaved = 1;
constexpr int kAbandoned = 0;

std::string numberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r";
  return text;
}

Script times(int count, const Script& script) {
  Script all;
  for (int i = 0; i < count; ++i) all = all + script;
  return all;
}

// 77 characters whose last blank is at column 65.
const std::string kLine77 = std::string(65, 'a') + " " + std::string(11, 'b');
// Loads as one full slot of 80 characters, its soft end included.
const std::string kLine80 = std::string(79, 'c') + " next";

TEST_F(EditorTest, EveryKeyOfTheEditor) {
  const std::string typedParagraph =
      "The new nodelist is out and the echomail flows again after the storm of last week; "
      "please check your routes before the next poll, and write to me if anything is amiss.";
  // The most lines a file may bring: the rest of the slots are for typing.
  std::string fullText;
  for (int i = 0; i < 675; ++i) fullText += "x\r";
  std::string pagedText = numberedLines(60);
  pagedText.replace(pagedText.find("line 24"), 7, "Xline 24");
  pagedText.replace(0, 6, "lYine 0");
  struct Case {
    const char* name;
    std::string file;
    Script script;
    std::string saved;
    int bells = 0;
  } cases[] = {
      {"End, then typing appends", "abc", extended(scan::end) + keys("X"), "abcX\r"},
      {"Home goes to column 0", "abc", extended(scan::end) + extended(scan::home) + keys("X"), "Xabc\r"},
      {"Left at column 0 beeps", "abc", extended(scan::left) + keys("X"), "Xabc\r", 1},
      {"Right moves one column", "abc", extended(scan::right) + keys("X"), "aXbc\r"},
      {"Right at the end of the line beeps", "ab", extended(scan::end) + extended(scan::right) + keys("X"),
       "abX\r", 1},
      {"Up on the first line beeps", "ab", extended(scan::up) + keys("X"), "Xab\r", 1},
      {"Up cuts the column to the line above", "ab\rlonger\r",
       extended(scan::down) + extended(scan::end) + extended(scan::up) + keys("X"), "abX\rlonger\r"},
      {"Down on the last line beeps", "a\r", extended(scan::down) + extended(scan::down) + keys("X"), "a\rX\r", 1},
      {"Down cuts the column to the line below", "longer\rab", extended(scan::end) + extended(scan::down) + keys("X"),
       "longer\rabX\r"},
      {"PgUp at the top beeps", "a", extended(scan::pageUp) + keys("X"), "Xa\r", 1},
      {"PgDn past the end beeps", "a\rb", extended(scan::pageDown) + keys("X"), "Xa\rb\r", 1},
      {"PgDn goes a screen down, PgUp back, the column cut", numberedLines(60),
       extended(scan::pageDown) + keys("X") + extended(scan::pageUp) + keys("Y"),
       pagedText},
      {"Del deletes the character under the cursor", "abc", extended(scan::del), "bc\r"},
      {"Del at the end of a line beeps and joins nothing", "ab\rcd", extended(scan::end) + extended(scan::del),
       "ab\rcd\r", 1},
      {"Backspace deletes the character before the cursor", "abc", extended(scan::end) + keys("\b"), "ab\r"},
      {"Backspace at column 0 beeps", "ab", keys("\b"), "ab\r", 1},
      {"Enter opens an empty line below and splits nothing", "abcdef", times(3, extended(scan::right)) + keys("\rX"),
       "abcdef\rX\r"},
      {"Enter is refused once every line slot is used", fullText, times(25, keys("\r")),
       "x\r" + std::string(24, '\r') + fullText.substr(2), 1},
      {"Ctrl-Y deletes the line", "a\rb\rc", keys("\x19X"), "Xb\rc\r"},
      {"code 127 deletes the line", "a\rb", keys("\x7f"), "b\r"},
      {"Ctrl-Y on the last line beeps", "a", keys("\x19"), "a\r", 1},
      {"an extended key without a meaning beeps", "a", extended(scan::f2), "a\r", 1},
      {"any other code is typed as it is", "", keys("\x01X\t"), "\x01X\t\r"},
      {"typing at the end of a 77-character line wraps after its last blank", kLine77,
       extended(scan::end) + keys("X"), kLine77 + "X\r"},
      {"typing inside a 77-character line beeps", kLine77, keys("X"), kLine77 + "\r", 1},
      {"a full line slot refuses a character", kLine80, keys("X"), kLine80 + "\r", 1},
      {"typed text wraps at 77 and is saved as one paragraph", "", keys(typedParagraph), typedParagraph + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int bellsBefore = bells();
    EXPECT_EQ(edit(c.file, c.script + saveKey()), kSaved);
    EXPECT_EQ(msgTmp(), c.saved);
    EXPECT_EQ(bells() - bellsBefore, c.bells);
    EXPECT_TRUE(backend.scriptEnded());
  }
}

}  // namespace
}  // namespace reader
