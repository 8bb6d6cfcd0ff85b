/*
 * Drives loadReaderConfigAtStart to each of its three results on a headless console inside a
 * scratch directory. Keys are queued beforehand, because the call asks, reads and writes before it
 * returns. The tests then compare the config it filled, the bytes of the file it made and the rows
 * left on the screen. The fixture keeps VISUAL and EDITOR unset, so the offer in the editor
 * question does not depend on the machine.
 */
#include "reader/config/first_run.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/testing/environment_variable.h"
#include "platform/testing/scratch_dir.h"

namespace reader {
namespace {

using platform::testing::makeHostDir;
using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using platform::testing::writeHostFile;

// The backend is declared before the console because the console is constructed from it; members
// are built in declaration order.
struct Plain {
  platform::HeadlessBackend backend;
  platform::Console console{backend};
  std::vector<std::string> rows() const { return platform::screenRows(console); }
};

// The editor the environment names is offered: none unless a test sets one.
class FirstRun : public ::testing::Test {
 protected:
  platform::testing::EnvironmentVariable visual{"VISUAL", std::nullopt};
  platform::testing::EnvironmentVariable editor{"EDITOR", std::nullopt};

  // The first run on `plain` answered with `keys` (the language key, then the
  // editor line), a key for its last notice; the configuration it made.
  static ReaderConfig answered(Plain& plain, const std::string& keys) {
    // The space answers the notice that closes the first run. The handle is local, so callers get
    // the settings only.
    plain.backend.type(keys).type(" ");
    ReaderConfig config;
    platform::File kept;
    loadReaderConfigAtStart(plain.console, config, kept);
    return config;
  }
};

TEST_F(FirstRun, AnswersMakeTheFile) {
  struct Case {
    const char* name;
    std::function<void(platform::HeadlessBackend&)> language;
    std::string typed;
    uint8_t expectedLanguage;
    std::string editor;
  };
  auto key = [](const char* k) { return [=](platform::HeadlessBackend& b) { b.type(k); }; };
  // Longer than the 60-byte editor slot: 59 letters fit beside the terminating zero, hence the
  // substr(0, 59) below.
  const std::string longCommand(70, 'e');
  const Case cases[] = {
      {"i is Italian", key("i"), "ED.EXE", 1, "ED.EXE"},
      {"I is Italian", key("I"), "vi", 1, "vi"},
      {"E is English", key("E"), "nano -w", 0, "nano -w"},
      {"any other key is English", key("x"), "", 0, ""},
      {"an extended key is English",
       [](platform::HeadlessBackend& b) { b.extendedKey(platform::keys::scan::f1); }, "joe", 0, "joe"},
      {"a long command is cut to the field", key("e"), longCommand, 0, longCommand.substr(0, 59)},
  };
  for (const Case& c : cases) {
    ScratchDir scratch;
    Plain plain;
    c.language(plain.backend);
    // The language is one key with no Enter after it, the command is a line ended by \r, and the
    // space answers the last notice.
    plain.backend.type(c.typed).type("\r").type(" ");
    ReaderConfig config;
    platform::File kept;
    EXPECT_EQ(loadReaderConfigAtStart(plain.console, config, kept), ConfigStart::created) << c.name;
    // Fails if a key was left unread, so a question dropped from the first run would show here.
    EXPECT_TRUE(plain.backend.scriptEnded()) << c.name;

    ReaderConfig expected = defaultReaderConfig();
    expected.setFollowTerminal();
    expected.viewerCommand.assign("less");  // LIST /W does not run here
    expected.language = c.expectedLanguage;
    expected.editorCommand[kMessageEditorSlot].assign(c.editor);
    EXPECT_EQ(config, expected) << c.name;
    const std::string file = readHostFile("Vellumor.Cfg");
    ASSERT_EQ(file.size(), kReaderConfigSize) << c.name;
    EXPECT_EQ(uint8_t(file[676]), c.expectedLanguage) << c.name;
    // Slot 4 starts at 4 x 60 = 240. The terminator is compared too, so the empty answer still
    // checks one byte, a zero.
    EXPECT_EQ(file.substr(240, c.editor.size() + 1), c.editor + '\0') << c.name;
    EXPECT_EQ(file.substr(433, 4), std::string(4, '\0')) << c.name;  // the terminal's size
    // The kept handle finds no personal quote in the new file.
    EXPECT_TRUE(kept);
    EXPECT_TRUE(readPersonalQuotes(kept).empty());
  }
}

TEST_F(FirstRun, TellsWhatItDoesInTheChosenLanguage) {
  ScratchDir scratch;
  Plain plain;
  answered(plain, "ied\r");
  const std::vector<std::string> expected = {
      "I cannot find Vellumor.Cfg!",
      "",
      "Are you Italian- (press I) or English- (press E) speaking?",
      "Mi devi dire soltanto una cosa: che comando si usa per lanciare il tuo editor",
      "di testi preferito (Invio tiene quello interno)? ed",
      "OK, ora Vellumor \x8A configurato;",
      "usa l'opzione di setup ([U]) per i ritocchi",
      "Premi un tasto per continuare",
  };
  // Rows below the expected text are cut off rather than compared.
  std::vector<std::string> rows = plain.rows();
  rows.resize(expected.size());
  EXPECT_EQ(rows, expected);
  ASSERT_GE(plain.backend.bellCount(), 1);
}

TEST_F(FirstRun, TheEditorOfTheEnvironmentIsOfferedAndEnterKeepsTheBuiltInOne) {
  struct Case {
    std::optional<std::string> visual, editor;
    std::string question;
  } cases[] = {
      {std::nullopt, std::nullopt, "text editor (Enter keeps the built-in one)?"},
      {std::nullopt, "nano", "text editor (\"nano\" as your $EDITOR says; Enter keeps the built-in one)?"},
      {"vim", "nano", "text editor (\"vim\" as your $VISUAL says; Enter keeps the built-in one)?"},
      {"", "ed", "text editor (\"ed\" as your $EDITOR says; Enter keeps the built-in one)?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    // These shadow the fixture's two variables for one case. An empty VISUAL counts as unset: the
    // last case offers ed from EDITOR.
    platform::testing::EnvironmentVariable visual("VISUAL", c.visual), editor("EDITOR", c.editor);
    ScratchDir scratch;
    Plain plain;
    const ReaderConfig config = answered(plain, "e\r");
    // Rows 0 to 2 hold the missing-file line, a blank and the language question; the editor
    // question fills rows 3 and 4, and its offer falls in row 4.
    EXPECT_EQ(plain.rows()[4], c.question);
    EXPECT_EQ(config.editorCommand[kMessageEditorSlot].str(), "");  // the built-in editor
  }
}

TEST_F(FirstRun, ExistingFileIsLoadedWithoutQuestions) {
  ScratchDir scratch;
  ReaderConfig stored = defaultReaderConfig();
  stored.language = 1;
  stored.screenLength = 50;
  std::vector<PersonalQuote> quotes(1);
  quotes[0].personName.assign("John Doe");
  // Saved under a lower-case name while the loader asks for Vellumor.Cfg, so this also needs the
  // lookup to ignore case.
  ASSERT_TRUE(saveReaderConfigFile(stored, quotes, "vellumor.cfg"));

  Plain plain;
  ReaderConfig config;
  platform::File kept;
  EXPECT_EQ(loadReaderConfigAtStart(plain.console, config, kept), ConfigStart::loaded);
  EXPECT_EQ(config, stored);
  ASSERT_EQ(readPersonalQuotes(kept).size(), 1u);
  EXPECT_EQ(plain.rows().front(), "");  // nothing was asked
}

TEST_F(FirstRun, FileThatCannotBeMadeLeavesTheAnswersForThisRun) {
  ScratchDir scratch;
  makeHostDir("Vellumor.Cfg");  // neither opened nor created
  Plain plain;
  plain.backend.type("e").type("edit\r").type(" ");
  ReaderConfig config;
  platform::File kept;
  EXPECT_EQ(loadReaderConfigAtStart(plain.console, config, kept), ConfigStart::unsaved);
  EXPECT_FALSE(kept);
  EXPECT_EQ(config.editorCommand[kMessageEditorSlot].str(), "edit");
  EXPECT_TRUE(config.followsTerminal());
  const std::vector<std::string> rows = plain.rows();
  // Rows 3 and 4 hold the editor question, so the failure text comes right after the answer, in
  // the place of the text that confirms the setup.
  EXPECT_EQ(rows[5], "I cannot create Vellumor.Cfg: these settings hold for this run only.");
  EXPECT_EQ(rows[6], "Press any key to continue");
  EXPECT_TRUE(plain.backend.scriptEnded());
}

}  // namespace
}  // namespace reader
