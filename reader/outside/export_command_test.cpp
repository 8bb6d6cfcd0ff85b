#include "reader/outside/export_command.h"

#include <gtest/gtest.h>

#include "msgbase/area_table.h"
#include "reader/testing/spine_test_fixture.h"

namespace reader {
namespace {

using testing::keys;
using testing::play;

TEST(ExportName, NotesProposeAFile) {
  struct Case {
    const char* notes;
    const char* name;
  } cases[] = {
      {"Mail SV:C:\\SAVE\\NEWS.TXT;old", "C:\\SAVE\\NEWS.TXT"},
      {"SV:news.txt,more", "news.txt"},
      {"keep SV:a b", "a"},
      {"sv:first SV:second", "second"},  // "SV:" is looked for before "sv:"
      {"Sv:one sv:two", "one"},
      {"SV:", ""},
      {"no name here", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(exportNameFromNotes(c.notes), c.name) << c.notes;
  // The name is cut at 50 characters: 60 go in, 50 come out.
  EXPECT_EQ(exportNameFromNotes("SV:" + std::string(60, 'n')), std::string(50, 'n'));
}

class ExportCommandTest : public testing::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    session.state.currentArea = 1;
    screens.exportMessage = [this](Session&, platform::File& out, bool forwardMark) {
      ++exports;
      EXPECT_FALSE(forwardMark);
      out.write("message\n", 8);
    };
  }
  void setNotes(const char* notes) {
    msgbase::changeAreaRecord(base, 1, [&](msgbase::AreaRecord& r) { r.notes.assign(notes); });
  }
  int exports = 0;
};

TEST_F(ExportCommandTest, AppendsTheMessageToTheNamedFile) {
  setNotes("Mail SV:saved.txt;old");
  play(screen.backend, keys("\r"));
  exportCommand(session, screens);
  EXPECT_TRUE(screenShows("Insert file name: saved.txt"));
  play(screen.backend, keys("\r"));
  // The second run must add to the file, not replace it, so the line appears twice below.
  exportCommand(session, screens);
  EXPECT_EQ(exports, 2);
  EXPECT_EQ(platform::testing::readHostFile("saved.txt"), "message\nmessage\n");
  EXPECT_EQ(session.state.exportName, "saved.txt");
}

TEST_F(ExportCommandTest, KeepsThePreviousNameAndWritesUnderTheNameAsTyped) {
  platform::testing::writeHostFile("NEW.TXT", "another file\n");  // on this file system
  session.state.exportName = "OLD.TXT";
  play(screen.backend, keys("\x19new.txt\r"));  // Ctrl-Y empties the field
  exportCommand(session, screens);
  EXPECT_EQ(session.state.exportName, "new.txt");
  EXPECT_EQ(platform::testing::readHostFile("new.txt"), "message\n");
  EXPECT_EQ(platform::testing::readHostFile("NEW.TXT"), "another file\n");
}

TEST_F(ExportCommandTest, CancelledEmptyOrUnopenableWritesNothing) {
  session.state.exportName = "OLD.TXT";
  play(screen.backend, keys("\x1b"));
  exportCommand(session, screens);
  play(screen.backend, keys("\x19\r"));
  exportCommand(session, screens);
  EXPECT_EQ(exports, 0);
  EXPECT_FALSE(platform::fileExists("OLD.TXT"));

  play(screen.backend, keys("\x19msg\r "));  // a directory cannot take text
  exportCommand(session, screens);
  EXPECT_EQ(exports, 0);
  EXPECT_TRUE(screenShows("Cannot open output file - press any key"));
  EXPECT_TRUE(screen.backend.scriptEnded());
}

}  // namespace
}  // namespace reader
