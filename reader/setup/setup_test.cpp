/*
 * Runs the setup on scripted keys and checks the file it leaves, the configuration it returns and
 * the screens it draws. The `SetupTest` cases write a `Vellumor.Cfg`, play keys through the menus
 * and answer the question of saving with Y or N. `ReaderSetupTest` goes through `runReaderSetup`
 * instead, to check what a running session holds afterwards. In the scripts a blank dismisses a
 * notice, so its place shows where one is expected.
 */
#include "reader/setup/setup.h"

#include <gtest/gtest.h>

#include <functional>

#include "msgbase/testing/test_base.h"
#include "reader/setup/setup_test_fixture.h"

namespace reader {
namespace {

using testing::SetupTest;

// The saved record is compared with the defaults plus the one change of the case, so an option
// that also touches another field fails too.
TEST_F(SetupTest, EachOptionChangesItsFieldOfTheRecord) {
  struct Case {
    const char* name;
    // Must end back in the main menu, because "XY" is appended: a submenu's script closes with
    // that menu's own return key, M for netmail flags and quotes, X for export and colours.
    std::string typed;  // keys in the menus before "X" and yes
    // An empty change means that the keys come round to the default or are refused. The seven
    // netmail keys toggle 0x7283 in all, which turns the default 0x0081 into 0x7202: the two bits
    // that were set go off and the other five come on. Export options start at 7, and S (1) and K
    // (2) leave 4.
    std::function<void(ReaderConfig&)> change;
  } cases[] = {
      {"initial area", "A12\r", [](ReaderConfig& c) { c.initialArea = 12; }},
      {"initial area, empty answer", "A\r", [](ReaderConfig& c) { c.initialArea = 0; }},
      {"change area once", "Y", [](ReaderConfig& c) { c.areaChangeMode = 1; }},
      {"change area round", "YYY", [](ReaderConfig&) {}},
      {"initial user", "I3\r", [](ReaderConfig& c) { c.initialUser = 3; }},
      {"no initial user", "I-1\r", [](ReaderConfig& c) { c.initialUser = -1; }},
      {"beep never", "B", [](ReaderConfig& c) { c.beepMode = 0; }},
      {"beep never and always", "BB", [](ReaderConfig& c) { c.beepMode = -1; }},
      {"editor as typed", "Cnano -w\r", [](ReaderConfig& c) { c.editorCommand[4].assign("nano -w"); }},
      {"tearline", "T", [](ReaderConfig& c) { c.tearlineStyle = 0; }},
      {"kludges", "K", [](ReaderConfig& c) { c.showKludges = 0; }},
      {"screen too small", "Z2\r8\r", [](ReaderConfig&) {}},
      {"screen 132 x 50", "Z132\r50\r",
       [](ReaderConfig& c) {
         // Z asks for a width and then a length; the case after this one answers 0 for the width
         // and is asked nothing more.
         c.screenWidth = 132;
         c.screenLength = 50;
       }},
      {"screen of the terminal", "Z0\r", [](ReaderConfig& c) { c.setFollowTerminal(); }},
      {"video", "W", [](ReaderConfig& c) { c.directVideo = 0; }},
      {"mouse park", "MM", [](ReaderConfig& c) { c.mouseParkPosition = 2; }},
      {"mouse park round", "MMMMM", [](ReaderConfig&) {}},
      {"viewer cut to its field", "V" + std::string(70, 'v') + "\r",
       [](ReaderConfig& c) { c.viewerCommand.assign(std::string(63, 'v')); }},
      {"viewer use", "UU", [](ReaderConfig& c) { c.viewerUse = 0; }},
      {"first user list", "1c:\\fido\\fidouser.lst\r",
       [](ReaderConfig& c) { c.userList1.assign("C:\\FIDO\\FIDOUSER.LST"); }},
      {"second user list", "2nodes.lst\r", [](ReaderConfig& c) { c.userList2.assign("NODES.LST"); }},
      {"language", "G", [](ReaderConfig& c) { c.language = 1; }},
      {"netmail flags", "FPCKHRITM", [](ReaderConfig& c) { c.defaultNetmailFlags = 0x0081 ^ 0x7283; }},
      {"netmail flags, other keys", "FZXM", [](ReaderConfig&) {}},
      {"export options", "ESKX", [](ReaderConfig& c) { c.exportOptions = 4; }},
      {"export options, other keys", "EZTTX", [](ReaderConfig&) {}},
      {"a background colour", "LAX", [](ReaderConfig& c) { c.setColour(ColourEntry::A, 1); }},
      {"a background wraps after 7", "LMX", [](ReaderConfig& c) { c.setColour(ColourEntry::M, 0); }},
      {"a text colour wraps after 15", "LBBX", [](ReaderConfig& c) { c.setColour(ColourEntry::B, 0); }},
      {"letters that lie out of order", "LIJKLX",
       [](ReaderConfig& c) {
         c.setColour(ColourEntry::I, 1);
         c.setColour(ColourEntry::J, 0);
         c.setColour(ColourEntry::K, 15);
         c.setColour(ColourEntry::L, 5);
       }},
      {"quote preamble", "QQRe: %6 (%3)\rM", [](ReaderConfig& c) { c.quotePreamble.assign("Re: %6 (%3)"); }},
      {"quote string cut to its field", "QU%2 >>>>>>>>>>\rM",
       [](ReaderConfig& c) { c.quoteString.assign("%2 >>>>>>"); }},
      {"quote kludges", "QKM", [](ReaderConfig& c) { c.quoteKludges = 0; }},
      {"new message template", "QTHello!\rM", [](ReaderConfig& c) { c.newMessageTemplate.assign("Hello!"); }},
      {"template, Esc", "QTHello!\x1bM", [](ReaderConfig&) {}},
      {"keys without a meaning", "?\x1b", [](ReaderConfig&) {}},
  };
  ReaderConfig start = defaultReaderConfig();
  // With the default version here, a save that merely carried the old number over would go
  // unnoticed.
  start.formatVersion = {9, 9, 9};  // every save writes 1, 5, 0
  for (const Case& c : cases) {
    // Written anew for each case, since the setup reads its working copy from the file and would
    // otherwise start from the previous case's save.
    writeFile(fileBytes(start));
    const SetupResult result = run(c.typed + "XY");
    ReaderConfig expected = defaultReaderConfig();
    c.change(expected);
    EXPECT_EQ(result.end, SetupEnd::saved) << c.name;
    EXPECT_EQ(encodeReaderConfig(savedRecord()), encodeReaderConfig(expected)) << c.name;
    // The record alone: free quote slots add nothing to the file.
    EXPECT_EQ(file().size(), kReaderConfigSize) << c.name;
    // Keys left over would mean that the setup ended earlier than the script intends.
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
  }
}

TEST_F(SetupTest, AnExtendedKeyIsOneKeyWithoutMeaning) {
  writeFile(fileBytes(defaultReaderConfig()));
  // Left and Up arrive as 0 and the scan codes of "K" and "H".
  play(screen.backend, testing::extended(75) + testing::extended(72) + testing::keys("XY"));
  const int bells = screen.backend.bellCount();
  EXPECT_EQ(runSetup(screen.console, defaultReaderConfig()).config, savedRecord());
  // Had scan code 75 been read as a key of its own, "K" would have switched the kludges to 0.
  EXPECT_EQ(savedRecord().showKludges, 1);
  EXPECT_EQ(screen.backend.bellCount(), bells + 2);
}

TEST_F(SetupTest, TheMenusSpeakTheLanguageOfTheWorkingCopy) {
  writeFile(fileBytes(defaultReaderConfig()));
  typeAndStop("");
  EXPECT_EQ(platform::screenRow(screen.console, 1).substr(0, 25), "[A] initial area  : Ask  ");
  EXPECT_TRUE(screenShows("[G] language      : English"));

  typeAndStop("G");
  const std::vector<std::string> rows = platform::screenRows(screen.console);
  // `screenRows` counts from 0 and `screenRow` from 1, so this is the row read as 1 above.
  EXPECT_EQ(rows[0], "[A] area iniziale : Chiedi");
  EXPECT_EQ(rows[1], "[Y] cambio area   : chiedi alla fine dei messaggi");
  EXPECT_EQ(rows[14], "[G] lingua        : Italiano");
  EXPECT_EQ(rows[19], "[X] esce dal setup di Vellumor");
  EXPECT_EQ(rows[20], "Seleziona:");

  // The G of the run before was not saved, so the file is still English and G is needed again
  // before E opens the export menu.
  typeAndStop("GE");
  EXPECT_EQ(platform::screenRow(screen.console, 3).substr(0, 20), "[S] separazione : S\x8D");
}

TEST_F(SetupTest, TheColourMenuIsDrawnInTheStartUpColoursWhateverIsConfigured) {
  ReaderConfig garish = defaultReaderConfig();
  for (size_t entry = 0; entry < kColourEntries; ++entry) garish.colours[entry] = 5;
  // Set to the last background colour, so that one press has to wrap.
  garish.setColour(ColourEntry::L, 7);
  writeFile(fileBytes(garish));
  // The first L opens the colour menu; B then steps from 5 to 6 (Brown) and the second L from 7 to
  // 0 (Black). N is not pressed and stays at 5 (Magenta).
  typeAndStop("LBL");
  EXPECT_EQ(screen.text(1, 1, 18), "Colors in Vellumor");
  EXPECT_EQ(screen.text(1, 3, 36), "[B] msg. header  : Brown            ");
  EXPECT_EQ(screen.text(1, 13, 36), "[L] dialog boxes : Black            ");  // a background wraps after 7
  // N stands beside A, on the row under the title. The left entry takes 36 columns and the gap
  // two, so the right one starts at column 39.
  EXPECT_EQ(screen.text(39, 2, 36), "[N] buttons      : Magenta          ");
  for (int row = 1; row <= 14; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(screen.attributeAt(column, row), kStartupAttribute) << column << "," << row;
}

TEST_F(SetupTest, NoAtSaveSettingsLeavesTheFileByteIdentical) {
  ReaderConfig odd = defaultReaderConfig();
  // The version, the reserved byte, the free slot and the cut record are things a rewrite might
  // tidy up, so equal bytes show that the file was not written at all.
  odd.formatVersion = {7, 7, 7};
  odd.reserved752[3] = 0x55;
  std::vector<PersonalQuote> quotes = {quoteFor("Anna Verdi"), PersonalQuote{}, quoteFor("Luca Bianchi")};
  const std::string before = fileBytes(odd, quotes) + "cut";  // a free slot and a cut record too
  writeFile(before);
  const SetupResult result =
      run("GBKLAXQR"
          "Anna Verdi\rMXN");
  EXPECT_EQ(result.end, SetupEnd::discarded);
  EXPECT_EQ(result.config.language, 1);
  EXPECT_EQ(file(), before);
  EXPECT_FALSE(platform::fileExists("Vellumor.$$$"));
}

TEST_F(SetupTest, AFileThatCannotBeReadOrWrittenKeepsTheWorkingCopy) {
  platform::testing::makeHostDir("Vellumor.Cfg");  // there, but no file to read or replace
  ReaderConfig inForce = defaultReaderConfig();
  inForce.initialArea = 2;
  // The first blank dismisses the notice that the file cannot be read, the last one the notice
  // that saving failed.
  const SetupResult result =
      run(" G"
          "XY ",
          inForce);
  EXPECT_EQ(result.end, SetupEnd::unsaved);
  EXPECT_EQ(result.config.initialArea, 2);  // started from the settings in force
  EXPECT_EQ(result.config.language, 1);
  EXPECT_TRUE(platform::directoryExists("Vellumor.Cfg"));
  EXPECT_TRUE(screen.backend.scriptEnded());

  // A missing file: the setup starts from the settings in force and creates it.
  platform::testing::ScratchDir empty;
  // Only one notice this time, the one about reading: a missing file may be created, so the save
  // succeeds.
  EXPECT_EQ(run(" XY", inForce).end, SetupEnd::saved);
  EXPECT_EQ(savedRecord().initialArea, 2);
}

TEST_F(SetupTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string before = fileBytes(defaultReaderConfig(), {quoteFor("Anna Verdi")});
  writeFile(before);
  platform::testing::makeHostDir("Vellumor.$$$");  // the scratch file cannot be made
  // No blank at the start, because the old file reads well; the one at the end answers the notice
  // of the failed save.
  const SetupResult result = run("GXY ");
  EXPECT_EQ(result.end, SetupEnd::unsaved);
  EXPECT_EQ(result.config.language, 1);
  EXPECT_EQ(file(), before);
}

// The reader's side: the handle closed around the menus, the record reloaded.
class ReaderSetupTest : public msgbase::testing::SampleBaseTest {
 protected:
  void writeFile(const ReaderConfig& config) {
    const ReaderConfigBytes record = encodeReaderConfig(config);
    platform::testing::writeHostFile("Vellumor.Cfg", std::string(record.begin(), record.end()));
  }
  testing::ToolkitScreen screen;
  ReaderConfig config = defaultReaderConfig();
  // Declared after `screen` and `config`, because the session is built on references to both and
  // members are initialised in order of declaration.
  Session session{base, screen.console, config};
};

TEST_F(ReaderSetupTest, TheReaderTakesWhatTheFileHoldsAfterwards) {
  writeFile(defaultReaderConfig());
  session.configFile = platform::File::open(kReaderConfigName, platform::FileMode::read);
  struct Case {
    const char* name;
    std::string typed;
    uint8_t language, showKludges;
    bool fileLeftAlone;
  } cases[] = {
      // The viewer's kludge toggle was in memory only: the reload takes it back.
      {"saved", "GXY", 1, 1, false},
      {"not saved", "GXN", 0, 1, true},
  };
  for (const Case& c : cases) {
    writeFile(defaultReaderConfig());
    const std::string before = platform::testing::readHostFile("Vellumor.Cfg");
    // Differs from the 1 in the file, so even without a save the 1 expected below can come only
    // from reading the record back.
    config.showKludges = 0;
    play(screen.backend, testing::keys(c.typed));
    runReaderSetup(session);
    EXPECT_EQ(config.language, c.language) << c.name;
    EXPECT_EQ(config.showKludges, c.showKludges) << c.name;
    EXPECT_TRUE(session.configFile.isOpen()) << c.name;
    EXPECT_EQ(platform::testing::readHostFile("Vellumor.Cfg") == before, c.fileLeftAlone) << c.name;
  }

  // A save that fails leaves the working copy in force, with the old file's
  // personal quotes still readable through the kept handle.
  platform::testing::makeHostDir("Vellumor.$$$");
  play(screen.backend, testing::keys("GXY "));
  runReaderSetup(session);
  // The file on disk still says 0, as the last case did not save, so the 1 comes from the working
  // copy.
  EXPECT_EQ(config.language, 1);
  EXPECT_TRUE(session.configFile.isOpen());
}

}  // namespace
}  // namespace reader
