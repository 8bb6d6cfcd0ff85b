/*
 * Drives the pages through a scripted keyboard and reads back both the PointSetup and the screen.
 * A script must hold its keys in the order in which the code asks; when it runs out, the next read
 * throws HeadlessScriptEnded, which some tests use on purpose to stop in the middle of a page and
 * look at it. In the scripts \r accepts a field, \x19 empties it and \b deletes a character. Tests
 * that touch files work in a ScratchDir.
 */
#include "install/questionnaire.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/dos_file.h"
#include "platform/headless.h"
#include "platform/testing/scratch_dir.h"

namespace install {
namespace {

using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using platform::testing::writeHostFile;

// Declaration order is construction order: console is given backend and dialogue is given console,
// so moving a member would hand over an object not yet built.
struct Screen {
  explicit Screen(Language language = Language::english) : dialogue{console, language} {}
  platform::HeadlessBackend backend;
  platform::Console console{backend};
  Dialogue dialogue;
  std::string row(int r) const { return platform::screenRow(console, r).substr(0, 79); }
  // Joins the rows and drops the blank ones at the bottom, leaving one line end after the last
  // text.
  std::string rows() const {
    std::string all;
    for (const std::string& r : platform::screenRows(console)) all += r + "\n";
    while (all.ends_with("\n\n")) all.pop_back();
    return all;
  }
};

// Every field of a page accepted as it stands.
std::string keepAll(int fields) { return std::string(size_t(fields), '\r'); }

TEST(LanguageChoice, WaitsForIOrEThenThatLanguageFileIsPutInPlace) {
  for (Language language : {Language::italian, Language::english}) {
    // A new directory for each language, so the binkley.lng of the first pass cannot satisfy the
    // second.
    ScratchDir scratch;
    writeHostFile("binkley.ita", "ita");
    writeHostFile("binkley.eng", "eng");
    Screen screen;
    screen.backend.type(language == Language::italian ? "xi" : "?e");
    EXPECT_EQ(chooseLanguage(screen.console), language);
    EXPECT_EQ(screen.row(1).substr(0, 43), "Premi I se vuoi l'Italiano, E per l'Inglese");
    EXPECT_EQ(screen.row(2).substr(0, 43), "Press E for english language, I for Italian");
    // The choice alone changes nothing: the files move once the point is written.
    EXPECT_TRUE(platform::fileExists("binkley.ita") && platform::fileExists("binkley.eng"));
    EXPECT_TRUE(installLanguageFile(language));
    // The content, not just the name, tells which of the two files was renamed.
    EXPECT_EQ(readHostFile("binkley.lng"), language == Language::italian ? "ita" : "eng");
    EXPECT_FALSE(platform::fileExists("binkley.ita"));
    EXPECT_FALSE(platform::fileExists("binkley.eng"));
  }
  // A second run finds no language files: nothing to do, nothing said.
  ScratchDir scratch;
  Screen screen;
  screen.backend.type("E");
  EXPECT_EQ(chooseLanguage(screen.console), Language::english);
  EXPECT_FALSE(installLanguageFile(Language::english));
}

TEST(ExplanationPage, OnlyNEscAndCtrlCStopTheRun) {
  struct Case {
    std::string key;
    bool goesOn;
  } const cases[] = {{"Y", true}, {"S", true}, {"\r", true}, {"x", true}, {"n", false},
                     {"N", false}, {"\x1b", false}, {"\x03", false}};
  for (Language language : {Language::english, Language::italian})
    for (const Case& c : cases) {
      Screen screen(language);
      screen.backend.type(c.key);
      // Ctrl-C has to come back as false here; a StoppedByUser that escaped would fail the test.
      EXPECT_EQ(explainAndAsk(screen.dialogue), c.goesOn) << c.key;
      const std::string later =
          language == Language::italian ? "Pazienza, continueremo poi...." : "OK, We'll continue later";
      EXPECT_EQ(screen.rows().find(later) != std::string::npos, !c.goesOn) << c.key;
    }
  Screen italian(Language::italian);
  italian.backend.type("s");
  explainAndAsk(italian.dialogue);
  EXPECT_EQ(italian.row(1).substr(0, 17), "Cosa e' un point?");
  // Thirteen lines of text and the blank row made by the break at the start of the last string put
  // the question on row 15.
  EXPECT_EQ(italian.row(15).substr(0, 36), "Sei sicuro di voler continuare? [S/N");
}

TEST(ModemPage, ConvertsTheAnswersAndShowsThemAgainAfterN) {
  Screen screen;
  PointSetup setup = defaultPointSetup();
  // Port A, speed 38400x, locked emptied, init and terminal kept, dial t; then
  // N shows the page again with the converted values.
  screen.backend.type("\x19" "A\r" "\x19" "38400x\r" "\x19\r" "\r\r" "\x19t\r" "n");
  screen.backend.type(keepAll(6) + "\r");
  modemPage(screen.dialogue, setup);
  EXPECT_EQ(setup.port, 0);
  EXPECT_EQ(setup.speed, 38400);
  EXPECT_TRUE(setup.lockedPort);
  EXPECT_EQ(setup.initString, "ATX1V1Q0E0S0=0|");
  EXPECT_EQ(setup.dialMode, 'T');
  EXPECT_EQ(screen.row(1).substr(0, 19), "Port         : COM0");
  EXPECT_EQ(screen.row(2).substr(0, 20), "Baud         : 38400");
  EXPECT_EQ(screen.row(3).substr(0, 16), "Locked port  : Y");
  EXPECT_EQ(screen.row(6).substr(0, 34), "Dialing      : T (P=Pulse; T=tone)");
  EXPECT_TRUE(screen.backend.scriptEnded());

  struct Speed {
    std::string typed;
    uint16_t value;
    std::string shown;
  } const speeds[] = {{"57600", 57600, "57600"}, {"99999", 34463, "34463"}, {"x", 0, "0"}, {" -1", 65535, "65535"}};
  // A minus one wraps to 65535, and letters alone give 0.
  for (const Speed& s : speeds) {
    Screen again;
    PointSetup other = defaultPointSetup();
    again.backend.type("\r\x19" + s.typed + "\r" + keepAll(4) + "n" + keepAll(6) + "y");
    modemPage(again.dialogue, other);
    EXPECT_EQ(other.speed, s.value) << s.typed;
    const std::string row = again.row(2);
    EXPECT_EQ(row.substr(0, 15 + s.shown.size()), "Baud         : " + s.shown) << s.typed;
    // The comparison above covers a prefix alone; this rejects a longer number, such as 344630 for
    // 34463.
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(row[15 + s.shown.size()]))) << s.typed;
  }
}

TEST(ModemPage, TheLockedAnswerIsNOrAnythingElse) {
  struct Case {
    Language language;
    bool before;
    std::string keys;  // typed into the field
    bool after;
    std::string initial;  // what the field showed
  } const cases[] = {
      {Language::english, false, "\r", false, "N"},    {Language::english, false, "\x19y\r", true, "N"},
      {Language::english, true, "\r", true, "Y"},      {Language::italian, true, "\r", true, "S"},
      {Language::italian, true, "\bn\r", false, "S"},  {Language::english, true, "\bq\r", true, "Y"},
  };
  // Each case runs twice. Without its last Enter the script stops inside the field and the setup
  // is left alone; the second run finishes the page and checks the result.
  for (const Case& c : cases) {
    Screen screen(c.language);
    PointSetup setup = defaultPointSetup();
    setup.lockedPort = c.before;
    screen.backend.type("\r\r");
    screen.backend.type(c.keys.substr(0, c.keys.size() - 1));
    EXPECT_THROW(modemPage(screen.dialogue, setup), platform::HeadlessScriptEnded);
    Screen done(c.language);
    setup.lockedPort = c.before;
    // Port and speed are kept, the case's keys answer the lock, then three fields and the
    // confirmation follow.
    done.backend.type("\r\r" + c.keys + keepAll(3) + "y");
    modemPage(done.dialogue, setup);
    EXPECT_EQ(setup.lockedPort, c.after) << c.keys;
  }
  Screen italian(Language::italian);
  PointSetup setup = defaultPointSetup();
  // No key is left for the confirmation, so the page stops there with its question still on the
  // screen.
  italian.backend.type(keepAll(6));
  EXPECT_THROW(modemPage(italian.dialogue, setup), platform::HeadlessScriptEnded);
  EXPECT_EQ(italian.row(15).substr(0, 22), "OK a continuare? [S/n]");
}

TEST(AddressPage, NumbersKeepSixteenBitsAndNamesAreKeptWhole) {
  Screen screen;
  PointSetup setup = defaultPointSetup();
  const std::string user35 = "Anna Maria Della Valle Di Sant'Ann";  // 34, and one more typed below
  const std::string banner60(60, 'b');
  screen.backend.type("\x19" "1\r" "\x19" "40000\r" "\x19" "3\r" "\x19" "4\r" "\x19x\r");
  // After the user and banner come Enters for system and phone, then pw, then Enters for packet
  // password, fake net and host; n asks for the page again.
  screen.backend.type(user35 + "a\r" + "\x19" + banner60 + "\r" + "\r" + "\r" + "pw\r" + "\r" + "\r" + "\r" + "n");
  // Shown again with another node: the host proposed follows the address.
  screen.backend.type(keepAll(2) + "\x19" "5\r" + keepAll(10) + "y");
  addressPage(screen.dialogue, setup);
  EXPECT_EQ(setup.zone, 1);
  EXPECT_EQ(setup.net, -25536);
  EXPECT_EQ(setup.node, 5);
  EXPECT_EQ(setup.point, 4);
  EXPECT_EQ(setup.domain, "x");
  EXPECT_EQ(setup.userName, user35 + "a");
  EXPECT_EQ(setup.banner, banner60);
  EXPECT_EQ(setup.sessionPassword, "pw");
  // The first pass stored the host for node 3; it equalled the earlier proposal, so the second
  // pass replaced it.
  EXPECT_EQ(setup.bossHost, "f5.n-25536.z1.binkp.net");
  EXPECT_EQ(screen.row(2).substr(0, 32), "Net     :-25536" + std::string(14 + 2, ' ') + "|");
  EXPECT_EQ(screen.row(6), "User    :" + user35 + "a" + std::string(79 - 9 - 35, ' '));

  Screen capitals;
  PointSetup named = defaultPointSetup();
  // Five Enters pass the address, and six pass the fields between the user name and the host.
  capitals.backend.type(keepAll(5) + "mario rossi\r" + keepAll(6) + "\x19" "bbs.example.org:24555\r" + "y");
  addressPage(capitals.dialogue, named);
  EXPECT_EQ(named.userName, "Mario Rossi");
  EXPECT_EQ(named.bossHost, "bbs.example.org:24555");
}

TEST(DirectoriesPage, NamesTheDefaultGatewayAndUpperCasesDirectories) {
  Screen screen;
  PointSetup setup = defaultPointSetup();
  // With no keys at all the page stops at its first field, after drawing the labels and the
  // explanation.
  EXPECT_THROW(directoriesPage(screen.dialogue, setup), platform::HeadlessScriptEnded);
  EXPECT_NE(screen.rows().find("leave the proposed address, 2:334/21"), std::string::npos) << screen.rows();

  Screen typed;
  // The two directories start empty and need no \x19; the gateway numbers, the packer and its
  // parameters hold defaults that must be emptied first.
  typed.backend.type("\x19" "1\r" "\x19" "2\r" "\x19" "3\r" "c:\\tmp\r" "/opt/pack\r" "\x19" "arj\r" "\x19" "a -e\r" "y");
  directoriesPage(typed.dialogue, setup);
  EXPECT_EQ(setup.uucpGateway.zone, 1);
  EXPECT_EQ(setup.uucpGateway.net, 2);
  EXPECT_EQ(setup.uucpGateway.node, 3);
  EXPECT_EQ(setup.tempDir, "C:\\TMP");
  EXPECT_EQ(setup.packerDir, "/OPT/PACK");
  EXPECT_EQ(setup.packer, "ARJ");
  EXPECT_EQ(setup.packerArgs, "a -e");
}

TEST(AreaEditor, NumbersOpenAreasAndOthersAreRefused) {
  Screen screen;
  PointSetup setup = defaultPointSetup();
  screen.backend.type(" ");                                            // the explanation
  screen.backend.type("7\r" "Seven\r" "seven.echo\r" "\x19" "50\r" "\x19" "10\r");  // a new area 7
  screen.backend.type("07\r" "\r\r\r\x19" "60\r");                      // 07 is 7 too
  // Areas run from 0 to 63, so 64 and -1 are refused; the space answers the notice, which waits
  // for a key.
  screen.backend.type("64\r ");                                         // refused, a key
  screen.backend.type("-1\r ");
  screen.backend.type("x\r" "\x19Posta\r" "\r\r\r");                    // x opens entry 0
  screen.backend.type("63\r" "\r\x19\r\r\r");                           // no tag: area 63 is gone
  screen.backend.type("\r");
  areaEditor(screen.dialogue, setup);
  EXPECT_TRUE(screen.backend.scriptEnded());
  EXPECT_EQ(setup.areas[7].description, "Seven");
  EXPECT_EQ(setup.areas[7].tag, "SEVEN.ECHO");
  EXPECT_EQ(setup.areas[7].maxMessages, 50);
  EXPECT_EQ(setup.areas[7].maxDays, 60);
  EXPECT_EQ(setup.areas[0].description, "Posta");
  EXPECT_FALSE(setup.areas[63].used());
  // Areas without a tag are left out of the list, which is why 63 no longer appears.
  EXPECT_EQ(screen.rows(),
            "00: Posta                                    #NETMAIL               100    14\n"
            "07: Seven                                    SEVEN.ECHO              50    60\n"
            "Insert a number to edit an area, or press enter to leave\n");

  Screen refused;
  // The space passes the explanation; the script then ends at the notice, which is still on the
  // screen.
  refused.backend.type(" 64\r");
  EXPECT_THROW(areaEditor(refused.dialogue, setup), platform::HeadlessScriptEnded);
  // The notice follows the typed number on its line.
  EXPECT_NE(refused.rows().find("leave64Area number not valid\n- press any key"), std::string::npos) << refused.rows();

  Screen italian(Language::italian);
  italian.backend.type(" 5\r");
  EXPECT_THROW(areaEditor(italian.dialogue, setup), platform::HeadlessScriptEnded);
  EXPECT_EQ(italian.row(2).substr(0, 14), "Descrizione : ");
  EXPECT_EQ(italian.row(4).substr(0, 15), "Nr.messaggi : 1");
  EXPECT_EQ(italian.row(15).substr(0, 21), "Descrizione dell'area");
}

TEST(Subdirectories, AreMadeOrNamedWhenTheyCannotBe) {
  {
    ScratchDir scratch;
    platform::makeDirectory("in");  // one already there is fine
    Screen screen;
    EXPECT_EQ(makeSubdirectories(screen.dialogue), "");
    for (const char* name : {"msg", "in", "out"}) EXPECT_TRUE(platform::directoryExists(name)) << name;
    EXPECT_EQ(screen.row(2).substr(0, 31), "I created these subdirectories:");
  }
  ScratchDir scratch;
  // A plain file with the name of a subdirectory keeps the directory from being made, so its name
  // comes back.
  writeHostFile("out", "a file in the way");
  Screen screen;
  EXPECT_EQ(makeSubdirectories(screen.dialogue), "out");
}

}  // namespace
}  // namespace install
