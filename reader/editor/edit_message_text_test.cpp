#include "reader/editor/edit_message_text.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/dos_file.h"
#include "platform/testing/environment_variable.h"
#include "reader/editor/editor_test_fixture.h"

namespace reader {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::EditorTest;
using testing::escapeKey;
using testing::kAbandoned;
using testing::keys;
using testing::kSaved;
using testing::kStillWaiting;
using testing::saveKey;
using testing::Script;

constexpr bool kNoFile = false;

TEST_F(EditorTest, TheOutsideEditorCountsAsSavedWhenTheFileChanged) {
  writeHostFile("editor.sh", "#!/bin/sh\necho more >> \"$1\"\n");
  ASSERT_EQ(::system("chmod +x editor.sh"), 0);
  watchScreens();
  struct Case {
    const char* name;
    const char* command;
    bool fileBefore;
    int result;
    std::string after;  // "MsgTmp" afterwards; empty when gone
    std::string shown;  // on the screen while the reader waited for a key
  } cases[] = {
      {"an editor that adds a line", "./editor.sh", true, kSaved, "body\nmore\n", ""},
      {"an editor that only touches the file", "sh -c 'touch -d \"2001-02-03 04:05:06.5\" \"$0\"'", true,
       kSaved, "body\n", ""},
      {"an editor left without writing", "true", true, kAbandoned, "body\n", ""},
      {"an editor that removes the file", "rm", true, kAbandoned, "", ""},
      {"an editor that creates the file", "sh -c 'echo new > \"$0\"'", kNoFile, kSaved, "new\n", ""},
      {"an editor that fails after writing", "sh -c 'echo more >> \"$0\"; echo \"no \x1b[31mterm\" >&2; exit 3'",
       true, kAbandoned, "body\nmore\n", "no ?[31mterm\nExit code 3"},
      {"an editor that cannot be found", "no-such-editor", true, kAbandoned, "body\n",
       "no-such-editor MsgTmp\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::removeFile("MsgTmp");
    if (c.fileBefore) writeHostFile("MsgTmp", "body\n");
    config.editorCommand[kMessageEditorSlot].assign(c.command);
    backend.shown.clear();
    const bool fails = !c.shown.empty();
    EXPECT_EQ(edit(std::nullopt, fails ? keys(" ") : Script{}), c.result);
    EXPECT_EQ(msgTmp(), c.after);
    EXPECT_TRUE(backend.scriptEnded());
    EXPECT_NE(backend.shown.find(c.shown), std::string::npos) << backend.shown;
  }
  EXPECT_EQ(backend.suspendCount(), 7);  // every run had the terminal to itself
}

TEST_F(EditorTest, AnInterpreterThatCannotStartIsShown) {
  watchScreens();
  ::setenv("COMSPEC", "/no/such/shell", 1);
  config.editorCommand[kMessageEditorSlot].assign("vi");
  EXPECT_EQ(edit("body\n", keys(" ")), kAbandoned);
  EXPECT_NE(backend.shown.find("vi MsgTmp\nCannot start the command interpreter /no/such/shell"), std::string::npos);
}

// The outside editor gets the text in the locale's charset and gives it back
// in it; what the code page lacks becomes "?", and the user is told.
TEST_F(EditorTest, TheOutsideEditorWorksInTheLocalesCharset) {
  writeHostFile("append.sh", "#!/bin/sh\ncp \"$1\" seen.txt\nprintf \"$APPENDED\" >> \"$1\"\n");
  ASSERT_EQ(::system("chmod +x append.sh"), 0);
  config.editorCommand[kMessageEditorSlot].assign("./append.sh");
  watchScreens();
  struct Case {
    const char* locale;
    const char* appended;  // by the editor
    std::string seen;      // the file the editor got
    std::string after;
    const char* notice;
  } cases[] = {
      {"C.UTF-8", "citt\u00E0 \u20AC \u263A cos\u00EC\n", "perch\u00E9\n",
       "perch\x82\ncitt\x85 ? ? cosi'\n", "2 characters could not be kept: shown as ? - press any key"},
      {"C.UTF-8", "\u20AC\n", "perch\u00E9\n", "perch\x82\n?\n", "1 character could not be kept"},
      {"C.UTF-8", "citt\x85\n", "perch\u00E9\n", "perch\xC3\xA9\ncitt\x85\n", ""},  // a DOS editor's CP437
      {"C", "citt\x85 \x8D\n", "perch\x82\n", "perch\x82\ncitt\x85 i'\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appended);
    platform::testing::EnvironmentVariable locale("LC_ALL", c.locale);
    platform::testing::EnvironmentVariable appended("APPENDED", c.appended);
    backend.shown.clear();
    const bool told = *c.notice != '\0';
    EXPECT_EQ(edit("perch\x82\n", told ? keys(" ") : Script{}), kSaved);
    EXPECT_EQ(readHostFile("seen.txt"), c.seen);
    EXPECT_EQ(msgTmp(), c.after);
    EXPECT_TRUE(backend.scriptEnded());
    if (told) {
      EXPECT_NE(backend.shown.find(c.notice), std::string::npos) << backend.shown;
    }
  }
}

// A command of nothing but blanks would run the text file itself.
TEST_F(EditorTest, ABlankEditorCommandMeansTheInternalEditor) {
  config.editorCommand[kMessageEditorSlot].assign("   ");
  EXPECT_EQ(edit("body\n", saveKey()), kSaved);
  EXPECT_EQ(msgTmp(), "body\r");
  EXPECT_EQ(backend.suspendCount(), 0);
}

TEST_F(EditorTest, ANewTextStartsAsOneEmptyLine) {
  EXPECT_EQ(edit(std::nullopt, escapeKey() + keys("y")), kAbandoned);
  EXPECT_EQ(msgTmp(), "\n");
  platform::removeFile("MsgTmp");
  EXPECT_EQ(edit(std::nullopt, keys("Hello") + saveKey()), kSaved);
  EXPECT_EQ(msgTmp(), "Hello\r");
}

// A text longer than the editor holds: the user is told before editing, and
// the lines beyond go back to the file unchanged after the edited ones.
TEST_F(EditorTest, ATextLongerThanTheEditorIsNeverCutShort) {
  std::string text;
  for (int i = 0; i < 800; ++i) text += "line " + std::to_string(i) + "\n";
  watchScreens();
  ASSERT_EQ(edit(text, {}), kStillWaiting);
  EXPECT_EQ(platform::screenRow(console, 13),
            " \xB3 Only 675 lines fit the editor; the rest is kept unchanged - press any key \xB3  ");
  EXPECT_EQ(edit(text, keys(" ") + escapeKey() + keys("y")), kAbandoned);
  EXPECT_EQ(msgTmp(), text);
  EXPECT_EQ(edit(text, keys(" ") + keys("X") + saveKey()), kSaved);
  std::string expected = text;
  std::replace(expected.begin(), expected.begin() + ptrdiff_t(text.find("line 675")), '\n', '\r');
  EXPECT_EQ(msgTmp(), "X" + expected);
  // Italian, on a taller screen, which leaves fewer lines for the text.
  config.language = 1;
  config.screenLength = 50;
  setUpScreen(session.screen);
  ASSERT_EQ(edit(text, {}), kStillWaiting);
  EXPECT_NE(platform::screenRow(console, 13).find("Solo 650 righe nell'editor; il resto resta invariato - premi un tasto"), std::string::npos);
}

// A text file that cannot be written keeps the text in the editor, and the
// user can save again once the cause is gone. The shell plays the user who
// makes and then clears the trouble.
TEST_F(EditorTest, ASaveThatFailsKeepsEditing) {
  writeHostFile("toggle.sh",
                "#!/bin/sh\nif [ -d MsgTmp ]; then rmdir MsgTmp; else rm -f MsgTmp; mkdir MsgTmp; fi\n");
  ASSERT_EQ(::system("chmod +x toggle.sh"), 0);
  ::setenv("COMSPEC", "./toggle.sh", 1);
  watchScreens();
  const Script failedSave = keys("Hello") + keys("\n") + saveKey();
  EXPECT_EQ(edit("body", failedSave + keys(" ") + keys("\n") + saveKey()), kSaved);
  EXPECT_NE(backend.shown.find("Cannot write the text file MsgTmp - press any key"), std::string::npos);
  EXPECT_EQ(msgTmp(), "Hellobody\r");
}

TEST_F(EditorTest, ATextFileThatCannotBeReadIsAbandoned) {
  platform::makeDirectory("MsgTmp");
  watchScreens();
  EXPECT_EQ(edit(std::nullopt, keys(" ")), kAbandoned);
  EXPECT_NE(backend.shown.find("Cannot open the text file MsgTmp - press any key"), std::string::npos);
}

}  // namespace
}  // namespace reader
