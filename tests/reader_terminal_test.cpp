// The reader on a real terminal: a session over the demo point from the first
// run to the farewell, a message full of escape bytes, a crash, the setup
// entered from the command line, and a directory without a base.
#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>
#include <sstream>

#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/message_fetch.h"
#include "msgbase/testing/nodelists.h"
#include "platform/dos_path.h"
#include "platform/testing/scratch_dir.h"
#include "reader/config/reader_config.h"
#include "tmux_session.h"

namespace vellumor_tests {
namespace {

using platform::testing::readHostFile;
using platform::testing::ScratchDir;

// The reader in `directory` with `arguments`, then the exit code and the
// terminal's modes after it.
std::string readerThenCheck(const std::string& directory, const std::string& arguments = "") {
  return "cd '" + directory + "' && '" + VELLUMOR_PROGRAM + "' " + arguments +
         "; echo EXIT=$?; stty -a > stty.txt; echo FINISHED; sleep 60";
}

void expectSaneTerminal(TmuxSession& session, const std::string& sttyFile) {
  std::istringstream words(readHostFile(sttyFile));
  std::set<std::string> flags;
  for (std::string word; words >> word;) flags.insert(word);
  for (const char* flag : {"echo", "icanon", "isig", "icrnl", "opost"}) EXPECT_TRUE(flags.count(flag)) << flag;
  EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(session.paneFormat("#{mouse_any_flag}"), "0");
  EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
}

std::vector<std::string> screenRows(TmuxSession& session) {
  std::vector<std::string> rows;
  std::istringstream lines(session.screen());
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

// Waits for `text`, failing the test with the screen when it does not come.
#define EXPECT_SHOWN(session, text) EXPECT_TRUE((session).waitFor(text)) << (session).screen()
#define ASSERT_SHOWN(session, text) ASSERT_TRUE((session).waitFor(text)) << (session).screen()

// The first run asks the language and the editor: English, and the editor
// command given (empty for the built-in editor).
void answerFirstRun(TmuxSession& session, const std::string& editor = "") {
  EXPECT_SHOWN(session, "(press E) speaking?");
  session.sendText("e");
  EXPECT_SHOWN(session, "Enter keeps the built-in one)?");
  if (!editor.empty()) session.sendText(editor);
  session.sendKeys({"Enter"});
  EXPECT_SHOWN(session, "Press any key to continue");
  session.sendText(" ");
}

// The reader's settings file of the demo point, written before the reader starts.
void writePointConfig(const reader::ReaderConfig& config) {
  const reader::ReaderConfigBytes bytes = reader::encodeReaderConfig(config);
  platform::testing::writeHostFile("point/Vellumor.Cfg", std::string(bytes.begin(), bytes.end()));
}

class ReaderTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const std::string make = std::string("'") + DEMO_POINT_SCRIPT + "' point '" + QUORVEX_PROGRAM + "' >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }
  ScratchDir dir;
};

TEST_F(ReaderTerminal, ReadsTheDemoPointAndSaysGoodbye) {
  TmuxSession session(readerThenCheck("point"));
  answerFirstRun(session);

  // No area configured: the selection starts on area 0.
  ASSERT_SHOWN(session, "Select area with cursor keys");
  session.sendKeys({"Down", "Enter"});
  ASSERT_SHOWN(session, "Regole dell'area");
  EXPECT_SHOWN(session, "msg#0/19");

  session.sendText("n");
  EXPECT_SHOWN(session, "Benvenuti nell'area");
  session.sendText("+");  // the answer to it
  EXPECT_SHOWN(session, "msg#2/19");
  session.sendText("p");
  EXPECT_SHOWN(session, "msg#1/19");
  session.sendBytes("\x1b[<0;59;25M\x1b[<0;59;25m");  // a click on " > "
  EXPECT_SHOWN(session, "msg#2/19");
  session.sendBytes("\x1b[<0;39;25M\x1b[<0;39;25m");  // and on " < "
  EXPECT_SHOWN(session, "msg#1/19");

  session.sendText("t");
  EXPECT_SHOWN(session, "Il raduno di primavera");  // a subject further down the list
  session.sendKeys({"Escape"});
  EXPECT_SHOWN(session, "msg#1/19");

  session.sendText("a");  // the selection starts on the next area
  ASSERT_SHOWN(session, "Select area with cursor keys");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Area#2:Linux users");

  session.sendText(">");
  EXPECT_SHOWN(session, "\u250C\u2500\u2500");  // box corners and lines
  EXPECT_SHOWN(session, "Caf\u00E9, citt\u00E0, per\u00F2");

  session.sendText("pp");  // the message of 1200 lines
  ASSERT_SHOWN(session, "Subj: A message of 1200 lines");
  session.sendKeys({"Down", "Down", "Down"});  // the header shrinks to one From/To line
  EXPECT_SHOWN(session, "From Log Robot To All");
  session.sendKeys({"NPage"});
  EXPECT_SHOWN(session, "Line 0042 of a long log");

  session.sendText("n");  // raw escape bytes
  ASSERT_SHOWN(session, "Escape sequences");
  EXPECT_SHOWN(session, "clear screen \u2190[2J, home \u2190[H, red \u2190[31mRED\u2190[0m");
  EXPECT_SHOWN(session, "msg#6/8");
  EXPECT_SHOWN(session, "?:HELP");
  EXPECT_EQ(session.paneFormat("#{alternate_on}"), "1");
  EXPECT_EQ(session.paneFormat("#{pane_title}").find("pwned"), std::string::npos);
  const std::vector<std::string> rows = screenRows(session);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].rfind("From: Mallory Mischief (2:332/666.0)", 0), 0u) << session.screen();
  EXPECT_EQ(rows[24].rfind(" pg#1  Area#2:", 0), 0u) << session.screen();

  session.sendText("x");
  ASSERT_SHOWN(session, "Insert file name:");
  // The input line's block cursor, selected while the viewer had it hidden, shows.
  EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
  // A click on the help button while the prompt waits acts neither there nor
  // on the viewer once the prompt is left.
  const size_t helpButton = rows[24].find("?:HELP");
  ASSERT_NE(helpButton, std::string::npos) << rows[24];
  const std::string column = std::to_string(helpButton + 2);
  session.sendBytes("\x1b[<0;" + column + ";25M\x1b[<0;" + column + ";25m");
  session.sendKeys({"Escape"});
  ASSERT_TRUE(session.waitForGone("Insert file name:")) << session.screen();
  session.sendText("p");
  EXPECT_SHOWN(session, "msg#5/8");
  EXPECT_EQ(session.screen().find("screen help"), std::string::npos) << session.screen();
  session.sendText("n");
  EXPECT_SHOWN(session, "msg#6/8");
  session.sendText("x");
  ASSERT_SHOWN(session, "Insert file name:");
  session.sendText("saved.txt");
  session.sendKeys({"Enter"});
  EXPECT_SHOWN(session, "msg#6/8");

  session.sendText("s");
  ASSERT_SHOWN(session, "FINISHED");
  const std::string screen = session.screen();
  EXPECT_NE(screen.find("Thank You for using Vellumor"), std::string::npos) << screen;
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
  expectSaneTerminal(session, "point/stty.txt");

  const std::string saved = readHostFile("point/saved.txt");  // as typed
  EXPECT_NE(saved.find("Area:Linux users, English (LINUX.ENG)"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Subj:Escape sequences"), std::string::npos) << saved;
}

// Finding a word in every area: the result opens in the viewer, the search key
// there goes back to the results, Esc back to the message.
TEST_F(ReaderTerminal, FindsAWordOpensTheResultAndGoesBack) {
  TmuxSession session(readerThenCheck("point"));
  answerFirstRun(session);
  ASSERT_SHOWN(session, "Select area with cursor keys");
  session.sendKeys({"Down", "Enter"});
  ASSERT_SHOWN(session, "msg#0/19");

  session.sendText("/");
  ASSERT_SHOWN(session, "Type the text and press Enter");
  session.sendText("RADUNO");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Enter searches");
  session.sendText("a");
  EXPECT_SHOWN(session, "(*) every area");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Found: 2");
  EXPECT_SHOWN(session, "ti scrivo perch\u00e9 al raduno");

  session.sendKeys({"Down", "Enter"});
  ASSERT_SHOWN(session, "Subj: Il raduno di primavera");
  EXPECT_SHOWN(session, "msg#4/19");
  session.sendText("/");
  ASSERT_SHOWN(session, "Found: 2");
  session.sendKeys({"Escape"});
  ASSERT_SHOWN(session, "msg#4/19");
  EXPECT_TRUE(session.waitForGone("Found: 2")) << session.screen();

  session.sendText("s");
  ASSERT_SHOWN(session, "FINISHED");
  EXPECT_NE(session.screen().find("EXIT=0"), std::string::npos) << session.screen();
}

// Waits until the screen is `width` x `rows` with its last row ending in
// `lastRowEnd` at column `endColumn`: the screen laid out at that size.
bool waitForLayout(TmuxSession& session, size_t rows, const std::string& lastRowEnd, size_t endColumn) {
  return waitUntilTrue([&] {
    const std::vector<std::string> lines = screenRows(session);
    return lines.size() == rows && lines.back().size() == endColumn &&
           lines.back().compare(endColumn - lastRowEnd.size(), lastRowEnd.size(), lastRowEnd) == 0;
  });
}

// The terminal column (0-based) where `text` starts on a row of UTF-8 text,
// or npos when it is not there.
size_t columnOf(const std::string& row, const std::string& text) {
  const size_t at = row.find(text);
  if (at == std::string::npos) return at;
  size_t column = 0;
  for (size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  return column;
}

TEST_F(ReaderTerminal, TheScreenFillsTheTerminalAndFollowsItsResizes) {
  TmuxSession session(readerThenCheck("point"), 120, 40);
  answerFirstRun(session);
  ASSERT_SHOWN(session, "Select area with cursor keys");
  session.sendKeys({"Down", "Enter"});
  ASSERT_SHOWN(session, "msg#0/19");
  // The viewer fills the 120 x 40 terminal: the help button ends its last row.
  ASSERT_TRUE(waitForLayout(session, 40, "?:HELP", 119)) << session.screen();
  EXPECT_EQ(screenRows(session)[0].back(), 'O');

  // Made larger while reading: the whole screen is drawn again at once at the
  // new size, on the same message.
  session.resize(160, 50);
  ASSERT_TRUE(waitForLayout(session, 50, "?:HELP", 159)) << session.screen();
  std::vector<std::string> rows = screenRows(session);
  EXPECT_EQ(rows[0].size(), 160u) << session.screen();
  EXPECT_EQ(rows[0].back(), 'O');
  EXPECT_EQ(rows[49].rfind(" pg#1  ", 0), 0u) << session.screen();
  EXPECT_NE(session.screen().find("msg#0/19"), std::string::npos) << session.screen();
  EXPECT_NE(session.screen().find("Regole dell'area"), std::string::npos) << session.screen();

  // Made smaller while the go-to prompt waits: the viewer is drawn again at
  // once at the new size, the prompt's box in its middle with the number typed
  // so far, and the prompt goes on from there.
  session.sendText("g1");
  ASSERT_SHOWN(session, "Please insert message number: 1");
  session.resize(140, 45);
  ASSERT_TRUE(waitForLayout(session, 45, "?:HELP", 139)) << session.screen();
  rows = screenRows(session);
  EXPECT_EQ(rows[0].back(), 'O');
  EXPECT_EQ(rows[44].rfind(" pg#1  ", 0), 0u) << session.screen();
  EXPECT_EQ(columnOf(rows[12], "Please insert message number: 1"), 33u) << session.screen();
  session.sendText("0");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "msg#10/19");
  session.sendText("g0");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "msg#0/19");

  // The message list, made smaller: its buttons end at the new right edge.
  session.sendText("t");
  ASSERT_SHOWN(session, "Il raduno di primavera");
  session.resize(100, 30);
  ASSERT_TRUE(waitForLayout(session, 30, "?:HELP", 99)) << session.screen();
  EXPECT_EQ(screenRows(session)[0].rfind(" msg# From", 0), 0u) << session.screen();
  session.sendKeys({"Escape"});
  ASSERT_TRUE(waitForLayout(session, 30, "?:HELP", 99)) << session.screen();
  EXPECT_SHOWN(session, "msg#0/19");

  // Below 80 x 25 the notice says how to leave, and Ctrl-C does.
  session.resize(70, 20);
  ASSERT_SHOWN(session, "press Ctrl-C to leave");
  session.sendKeys({"C-c"});
  ASSERT_SHOWN(session, "FINISHED");
  EXPECT_NE(session.screen().find("EXIT=1"), std::string::npos) << session.screen();
  expectSaneTerminal(session, "point/stty.txt");
}

// A crash gives the terminal back, and the process still dies of its signal.
TEST_F(ReaderTerminal, ACrashGivesTheTerminalBack) {
  struct Case {
    int signal;
    const char* exit;
  } cases[] = {{SIGSEGV, "EXIT=139"}, {SIGABRT, "EXIT=134"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    // The reader keeps the process id of the shell that writes it down.
    TmuxSession session(std::string(kCrashPlainly) + "cd point && sh -c 'echo $$ > reader.pid; exec \"$0\"' '" +
                        VELLUMOR_PROGRAM + "'; echo EXIT=$?; stty -a > stty.txt; echo FINISHED; sleep 60");
    ASSERT_SHOWN(session, "(press E) speaking?");
    EXPECT_EQ(session.paneFormat("#{mouse_any_flag}"), "1");
    const int pid = std::stoi(readHostFile("point/reader.pid"));
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, c.signal), 0);
    ASSERT_SHOWN(session, "FINISHED");
    EXPECT_NE(session.screen().find(c.exit), std::string::npos) << session.screen();
    expectSaneTerminal(session, "point/stty.txt");
  }
}

TEST_F(ReaderTerminal, TheSetupFromTheCommandLineChangesLanguageAndColours) {
  TmuxSession session(readerThenCheck("point", "/C"));
  answerFirstRun(session);

  ASSERT_SHOWN(session, "[G] language      : English");
  session.sendText("g");
  ASSERT_SHOWN(session, "[G] lingua        : Italiano");
  session.sendText("l");
  ASSERT_SHOWN(session, "Colori usati da Vellumor");
  session.sendText("a");  // the background from black to blue, named in the menu's own colours
  ASSERT_SHOWN(session, "[A] sfondo       : Blu ");
  EXPECT_EQ(session.screen(true).find("\x1b[44m"), std::string::npos) << session.screen(true);
  session.sendText("x");
  ASSERT_SHOWN(session, "Seleziona:");
  session.sendText("x");
  ASSERT_SHOWN(session, "Salvo le modifiche?");
  session.sendText("y");

  // The reader starts again in Italian, on the new background.
  ASSERT_SHOWN(session, "Seleziona l'area con i tasti di cursore");
  session.sendKeys({"Down", "Enter"});
  ASSERT_SHOWN(session, "?:AIUT");
  EXPECT_NE(session.screen(true).find("\x1b[44m"), std::string::npos) << session.screen(true);
  session.sendText("s");
  ASSERT_SHOWN(session, "FINISHED");
  EXPECT_NE(session.screen().find("Grazie per avere usato Vellumor"), std::string::npos) << session.screen();

  const std::string saved = readHostFile("point/Vellumor.Cfg");
  ASSERT_EQ(saved.size(), 1024u);
  EXPECT_EQ(saved[676], 1);  // language
  EXPECT_EQ(saved[655], 1);  // colour A
  EXPECT_EQ(saved.substr(1021), std::string("\x01\x05\x00", 3));
}

void stopReading(TmuxSession& session) {
  session.sendText("s");
  ASSERT_SHOWN(session, "FINISHED");
  EXPECT_NE(session.screen().find("EXIT=0"), std::string::npos) << session.screen();
}

TEST_F(ReaderTerminal, ARepliedMessageIsTypedWrappedPostedAndReadBack) {
  TmuxSession session(readerThenCheck("point"));
  answerFirstRun(session);
  ASSERT_SHOWN(session, "Select area with cursor keys");
  session.sendKeys({"Down", "Enter"});
  ASSERT_SHOWN(session, "msg#0/19");

  session.sendText("r");
  ASSERT_SHOWN(session, "Moderatore");
  EXPECT_SHOWN(session, "M> Regole: niente pubblicit\u00E0");
  for (int i = 0; i < 3; ++i) session.sendKeys({"NPage"});  // past the quote
  session.sendKeys({"Enter"});
  // Longer than a line of the editor: it wraps while typed.
  session.sendText("Grazie per le regole del gruppo: le seguiro tutte, con attenzione e rispetto, a presto da Giulia.");
  ASSERT_SHOWN(session, "rispetto, a presto da Giulia.");  // on a line of its own
  EXPECT_EQ(session.screen().find("attenzione e rispetto"), std::string::npos) << session.screen();
  session.sendKeys({"C-z"});
  ASSERT_SHOWN(session, "Body   : >>>>> Text file MsgTmp");
  EXPECT_SHOWN(session, "To     : Moderatore");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "msg#0/20");

  session.sendText(">");
  ASSERT_SHOWN(session, "msg#19/20");
  EXPECT_SHOWN(session, "Giulia Ferri");
  EXPECT_SHOWN(session, "REPLY: 2:332/100");
  EXPECT_SHOWN(session, "You, Moderatore, on ");
  // Saved as one paragraph: the viewer wraps it at its own width.
  EXPECT_SHOWN(session, "con attenzione e rispetto,");
  EXPECT_SHOWN(session, "### Vellumor 1.05");
  stopReading(session);
}

TEST_F(ReaderTerminal, ANewNetmailFindsItsAddressInTheUserList) {
  reader::ReaderConfig config = reader::defaultReaderConfig();
  config.userList1.assign("FIDOUSER.LST");
  config.initialArea = 0;
  writePointConfig(config);

  TmuxSession session(readerThenCheck("point"));
  ASSERT_SHOWN(session, "msg#0/3");
  session.sendText("i");
  ASSERT_SHOWN(session, "Message to:");
  session.sendText("marco neri");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Address: 2:332/200");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Subject:");
  session.sendText("Il raduno");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Marco Neri");  // the editor's status row
  session.sendText("Ci vediamo al raduno.");
  session.sendKeys({"C-z"});
  ASSERT_SHOWN(session, "To     : Marco Neri (2:332/200.0)");
  EXPECT_SHOWN(session, "Private            :ON");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "msg#0/4");

  session.sendText(">");
  ASSERT_SHOWN(session, "msg#3/4");
  EXPECT_SHOWN(session, "Marco Neri (2:332/200.0)");
  EXPECT_SHOWN(session, "Ci vediamo al raduno.");
  stopReading(session);
}

TEST_F(ReaderTerminal, ANetmailFindsASysopInTheNodelistAndAnUnlistedAddressIsAskedAbout) {
  platform::testing::writeHostFile(
      "point/NODELIST.275",
      msgbase::testing::makeNodelist("Nodelist for Friday, October 2, 2026", 275,
                                     {"Zone,2,Europe,Somewhere,Zone_Coordinator,000-0-0-0,300,CM",
                                      "Host,332,Milano_Net,Milano,Anna_Verdi,-Unpublished-,300,CM",
                                      ",504,Dragon_BBS,Milano,Mario_Rossi,39-2-123456,9600,CM,XA",
                                      ",505,Rossi_Due,Lodi,Paola_Rossi,-Unpublished-,300,CM"}));
  const std::string compile = std::string("cd point && '") + QUORVEX_PROGRAM + "' nodelist NODELIST.275 >/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  reader::ReaderConfig config = reader::defaultReaderConfig();
  config.initialArea = 0;
  writePointConfig(config);

  TmuxSession session(readerThenCheck("point"));
  ASSERT_SHOWN(session, "msg#0/3");
  // Two sysops of the surname: a list to choose from, and the name as listed.
  session.sendText("i");
  ASSERT_SHOWN(session, "Message to:");
  session.sendText("rossi");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Sysops of that name: choose with cursor keys and Enter (Esc: none)");
  EXPECT_SHOWN(session, "2:332/504       Mario Rossi                  Milano");
  session.sendKeys({"Down", "Enter"});
  ASSERT_SHOWN(session, "Address: 2:332/505");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Subject:");
  session.sendText("Ciao");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Paola Rossi");  // the editor's status row
  session.sendText("Ciao Paola.");
  session.sendKeys({"C-z"});
  ASSERT_SHOWN(session, "To     : Paola Rossi (2:332/505.0)");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "msg#0/4");

  // An address the nodelist does not hold is asked about before posting.
  session.sendText("i");
  ASSERT_SHOWN(session, "Message to:");
  session.sendText("nessuno");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, ">>>>>Not found!");
  session.sendText("2:332/999");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Subject:");
  session.sendText("Prova");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Nessuno");
  session.sendText("Chi sei?");
  session.sendKeys({"C-z"});
  ASSERT_SHOWN(session, "To     : Nessuno (2:332/999.0)");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "2:332/999 is not in the nodelist of day 275; post anyway? [y/N]");
  session.sendText("n");
  ASSERT_SHOWN(session, "To     : Nessuno (2:332/999.0)");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "post anyway? [y/N]");
  session.sendText("y");
  ASSERT_SHOWN(session, "msg#0/5");
  stopReading(session);
}

TEST_F(ReaderTerminal, AChangeThroughAnOutsideEditorReplacesTheMessage) {
  // The editor says on the shell's screen that it has changed the file, and
  // ends only when the test lets it: keys typed while it runs would reach
  // the terminal in the shell's modes, not the reader's.
  platform::testing::writeHostFile("point/addline.sh",
                                   "#!/bin/sh\nprintf 'Changed by a script.\\n' >> \"$1\"\necho EDITOR-DONE\n"
                                   "while [ ! -e editor.go ]; do sleep 0.05; done\n");
  ASSERT_EQ(std::system("chmod +x point/addline.sh"), 0);
  TmuxSession session(readerThenCheck("point"));
  answerFirstRun(session, "./addline.sh");
  ASSERT_SHOWN(session, "Select area with cursor keys");
  session.sendKeys({"Down", "Down", "Down", "Enter"});
  ASSERT_SHOWN(session, "msg#0/2");
  EXPECT_SHOWN(session, "rispondere a Marco");

  session.sendText("m");
  ASSERT_SHOWN(session, "Origin : see body");
  session.sendText("b");
  ASSERT_SHOWN(session, "EDITOR-DONE");
  platform::testing::writeHostFile("point/editor.go", "");
  // The reader has the terminal again once its own screen is back.
  ASSERT_TRUE(session.waitForGone("EDITOR-DONE")) << session.screen();
  ASSERT_SHOWN(session, "Origin : see body");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Changed by a script.");
  EXPECT_SHOWN(session, "msg#0/2");  // in place of the old one
  EXPECT_SHOWN(session, "rispondere a Marco");
  stopReading(session);
}

// A terminal without cursor addressing gets one line and a non-zero exit
// before anything is asked or drawn.
TEST_F(ReaderTerminal, ATerminalThatCannotPlaceTheCursorIsRefusedAtOnce) {
  TmuxSession session("TERM=dumb; export TERM; " + readerThenCheck("point"));
  ASSERT_SHOWN(session, "FINISHED");
  const std::string screen = session.screen();
  EXPECT_TRUE(screen.starts_with("The terminal type dumb cannot place the cursor: set TERM to your terminal's type\n"
                                 "EXIT=1\n"))
      << screen;
  EXPECT_FALSE(std::filesystem::exists("point/Vellumor.Cfg"));
  expectSaneTerminal(session, "point/stty.txt");
}

// Under a UTF-8 locale the user's own programs get and give UTF-8: a script as
// the outside editor appends a UTF-8 line, the base stores it in its code page
// (the euro sign it lacks told and shown as "?"), and less shows the message.
TEST_F(ReaderTerminal, OutsideProgramsSpeakTheLocalesCharset) {
  platform::testing::writeHostFile(
      "point/addutf8.sh", "#!/bin/sh\nprintf 'Luned\\303\\254 in citt\\303\\240, 5 \\342\\202\\254\\n' >> \"$1\"\n");
  ASSERT_EQ(std::system("chmod +x point/addutf8.sh"), 0);
  reader::ReaderConfig config = reader::defaultReaderConfig();
  config.editorCommand[reader::kMessageEditorSlot].assign("./addutf8.sh");
  config.viewerUse = 1;
  config.viewerCommand.assign("less");
  config.initialArea = 3;
  writePointConfig(config);

  TmuxSession session(readerThenCheck("point"));
  ASSERT_SHOWN(session, "msg#0/2");
  session.sendText("i");
  ASSERT_SHOWN(session, "Message to:");
  session.sendText("Giulia");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "Subject:");
  session.sendText("Spesa");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "1 character could not be kept: shown as ? - press any key");
  session.sendText(" ");
  ASSERT_SHOWN(session, "Body   : >>>>> Text file MsgTmp");
  session.sendKeys({"Enter"});
  ASSERT_SHOWN(session, "msg#0/3");
  session.sendText(">");
  ASSERT_SHOWN(session, "msg#2/3");
  EXPECT_SHOWN(session, "Lunedi' in citt\u00E0, 5 ?");

  session.sendText("v");
  ASSERT_SHOWN(session, "Subj:Spesa");  // less, on the file in UTF-8
  EXPECT_SHOWN(session, "Lunedi' in citt\u00E0, 5 ?");
  session.sendText("q");
  ASSERT_TRUE(session.waitForGone("Subj:Spesa")) << session.screen();
  ASSERT_SHOWN(session, "msg#2/3");
  stopReading(session);

  std::filesystem::current_path("point");
  // The viewer's file, by its name in any case.
  const std::string shown = readHostFile(platform::hostPath("msgtmp"));
  EXPECT_NE(shown.find("Lunedi' in citt\u00E0, 5 ?\n"), std::string::npos) << shown;
  msgbase::Base base;
  msgbase::openBase(base, msgbase::kWholeBase);
  const std::string text = msgbase::fetchMessage(base, 3, 2).text;
  EXPECT_EQ(text.substr(0, text.find('\r')), "Lunedi' in citt\x85, 5 ?") << text;
  msgbase::closeAreaTable(base);
  std::filesystem::current_path("..");
}

TEST_F(ReaderTerminal, ADirectoryWithoutABaseEndsWithCodeTwo) {
  platform::testing::makeHostDir("empty");
  TmuxSession session(readerThenCheck("empty", "1"));
  ASSERT_SHOWN(session, "FINISHED");
  const std::string screen = session.screen();
  EXPECT_NE(screen.find("I cannot find NODEINFO.CFG file: this directory holds no point."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Make one with vellumor-install, or with quorvex set DIR LOGFILE SIZE"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("EXIT=2"), std::string::npos) << screen;
  expectSaneTerminal(session, "empty/stty.txt");
}

}  // namespace
}  // namespace vellumor_tests
