/*
 * These tests drive the installer from its command lists up to whole runs with typed keys. The
 * early ones compare the words and order of the commands built from a PointSetup; the next ones
 * cover the search for quorvex, its launch and the removal of the installer's own file. The
 * Installer tests feed keys to a headless console, call runInstaller, then judge the exit code,
 * the screen rows and the files on disk. ScratchDir makes the current directory a fresh one, so it
 * must be created before a test writes or reads a relative name.
 */
#include "install/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "install/point_files.h"
#include "install/quorvex_program.h"
#include "platform/dos_file.h"
#include "platform/headless.h"
#include "platform/testing/scratch_dir.h"

namespace install {
namespace {

using platform::testing::makeHostDir;
using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using platform::testing::writeHostFile;
using Words = std::vector<std::string>;

// Drops the redirects so that one comparison covers all words in order; a test that cares where
// output goes checks `redirect` itself.
std::vector<Words> wordsOf(const std::vector<SetupCommand>& commands) {
  std::vector<Words> words;
  for (const SetupCommand& c : commands) words.push_back(c.words);
  return words;
}

// The expected gateway stays 2:334/21 although the boss is set to 2:332/100, so the gateway is a
// setting of its own and does not follow the boss address.
TEST(SetupCommands, TheBaseIsBuiltInOrderAndOptionalCommandsOnlyWhenNeeded) {
  PointSetup s = defaultPointSetup();
  s.zone = 2, s.net = 332, s.node = 100, s.point = 7;
  // The quotes and the dollar sign must come out as typed, inside one word: the commands are word
  // lists, so nothing is escaped for a shell when they are built.
  s.userName = "Mario \"Rossi\" $HOME";
  s.packer = "PKZIP.EXE";
  const std::vector<SetupCommand> plain = baseCommands(s);
  EXPECT_EQ(wordsOf(plain), (std::vector<Words>{
                                {"set", "msg", "point.log", "tiny"},
                                {"setattaches", ".", "bt", "pack"},
                                {"setinbound", "in"},
                                {"setoutbound", "out"},
                                {"setuser", "0", "Mario \"Rossi\" $HOME"},
                                {"setnode", "0", "2", "332", "100", "7", "fidonet"},
                                {"setfriend", "0", "2", "332", "100", "0", "PKZIP.EXE", "-aex"},
                                {"setuucp", "2", "334", "21", "2", "334", "21"},
                                {"reset5dmsgid"},
                                {"setorigin", "0", "Another Sefrin son"},
                            }));
  // The first command starts the log afresh and the next one adds to it. Position 8 is
  // reset5dmsgid, whose output goes to the screen instead.
  EXPECT_EQ(plain[0].redirect, SetupCommand::startLog);
  EXPECT_EQ(plain[1].redirect, SetupCommand::appendLog);
  EXPECT_EQ(plain[8].redirect, SetupCommand::toScreen);

  // Each of these five settings adds one command, so 10 becomes 15. The two passwords come
  // straight after setfriend at 6, taking places 7 and 8, which moves what follows by two; the
  // other three stand together at 11 to 13.
  s.sessionPassword = "SECRET";
  s.tempDir = "C:\\TMP";
  s.fakeNet = -5;
  s.packerDir = "PACKERS";
  s.packetPassword = "PKT";
  const std::vector<Words> full = wordsOf(baseCommands(s));
  // An ASSERT, because the indexes below would read past the end of a shorter list.
  ASSERT_EQ(full.size(), 15u);
  EXPECT_EQ(full[7], (Words{"setsession", "0", "SECRET"}));
  EXPECT_EQ(full[8], (Words{"setpktpass", "0", "PKT"}));
  EXPECT_EQ(full[11], (Words{"settempdir", "C:\\TMP"}));
  EXPECT_EQ(full[12], (Words{"setfake", "-5"}));
  EXPECT_EQ(full[13], (Words{"setpackerdir", "PACKERS"}));
}

TEST(SetupCommands, AreasAndTheAreafixRequest) {
  PointSetup s = defaultPointSetup();
  // Area 0 is in use by default. As netmail it gets a single create of six words, without the
  // trailing "0" and the setexport that an echomail area has.
  EXPECT_EQ(wordsOf(areaCommands(s, 0)), (std::vector<Words>{{"create", "0", "Matrix (or Netmail)", "#NETMAIL", "100", "14"}}));
  EXPECT_TRUE(areaCommands(s, 5).empty());
  EXPECT_EQ(areafixRequest(s), "---\nSent by the point installer of the vellumor package\n");

  // The request goes by area index, so CHAT of area 2 comes before LINUX.ITA of area 5. Netmail in
  // area 0 is left out, which is why the default request above starts at "---".
  s.areas[5] = {"Linux `uname`", "LINUX.ITA", 500, -1};
  s.areas[2] = {"Chat", "CHAT", 100, 14};
  EXPECT_EQ(wordsOf(areaCommands(s, 5)), (std::vector<Words>{{"create", "5", "Linux `uname`", "LINUX.ITA", "500", "-1", "0"},
                                                              {"setexport", "5", "0"}}));
  EXPECT_EQ(areafixRequest(s), "CHAT\nLINUX.ITA\n---\nSent by the point installer of the vellumor package\n");
}

// Writes the file first and then sets the execute bits, since the search passes over a quorvex
// that lacks them.
void executable(const std::string& path) {
  writeHostFile(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), 0755);
}

// No file called install is made here: it is the directory part of the installer's path that leads
// the search. The copy in bin1 has no execute bit, so the search must go on to bin2 instead of
// settling for the first name that matches.
TEST(QuorvexProgram, IsFoundBesideTheInstallerThenOnThePath) {
  ScratchDir scratch;
  const std::string here = scratch.path();
  for (const char* dir : {"package", "bin1", "bin2", "empty"}) makeHostDir(dir);
  executable("package/quorvex");
  executable("bin2/quorvex");
  writeHostFile("bin1/quorvex", "not executable");
  EXPECT_EQ(findQuorvex(here + "/package/install", here + "/bin1:" + here + "/bin2"), here + "/package/quorvex");
  EXPECT_EQ(findQuorvex(here + "/empty/install", here + "/bin1:" + here + "/bin2"), here + "/bin2/quorvex");
  EXPECT_EQ(findQuorvex("", here + "/bin2"), here + "/bin2/quorvex");
  EXPECT_EQ(findQuorvex(here + "/empty/install", here + "/bin1:" + here + "/empty"), std::nullopt);
}

// Runs the real quorvex program. The first command creates the base configuration that the later
// ones work on, so its failure ends the test.
TEST(QuorvexProgram, WordsReachItByteForByteAndItsOutputGoesWhereAsked) {
  ScratchDir scratch;
  makeHostDir("msg");
  QuorvexRun made = runQuorvex(QUORVEX_PROGRAM, {"set", "msg", "point.log", "tiny"}, Output::replace, "inspoint.log");
  ASSERT_TRUE(made.succeeded()) << made.errors;
  // Holds characters that a shell would act on, a byte that is not valid UTF-8 by itself, and a
  // backslash at the end. If a shell ever parsed the words, `touch x` would leave a file x behind,
  // which is checked below.
  const std::string hostile = "It's \"$HOME\" `id`; $(touch x) * \x85\\";
  // The log is named in capitals here but was made in small letters. Both texts must end up in the
  // one file, so the name is matched without regard to case.
  EXPECT_TRUE(runQuorvex(QUORVEX_PROGRAM, {"setorigin", "3", hostile}, Output::append, "INSPOINT.LOG").succeeded());
  const std::string log = readHostFile("inspoint.log");
  EXPECT_TRUE(log.starts_with("Writing NodeInfo.Cfg...\n")) << log;
  EXPECT_TRUE(log.ends_with("Origin#3 set to \"" + hostile + "\"\n")) << log;
  EXPECT_FALSE(platform::fileExists("x"));

  // With Output::captured the text comes back in `output`, and no log name is needed.
  QuorvexRun listed = runQuorvex(QUORVEX_PROGRAM, {"listorigins"}, Output::captured);
  EXPECT_TRUE(listed.succeeded());
  EXPECT_NE(listed.output.find("  3 : " + hostile + "\n"), std::string::npos) << listed.output;

  // A refusal: the exit code and the error output are kept.
  QuorvexRun refused = runQuorvex(QUORVEX_PROGRAM, {"setorigin", "0", std::string(59, 'b')}, Output::append,
                                  "inspoint.log");
  // `started` tells whether the program ran at all, `succeeded()` whether it also ended well. A
  // refusal is the middle case: started, but not succeeded.
  EXPECT_TRUE(refused.started);
  EXPECT_FALSE(refused.succeeded());
  EXPECT_FALSE(refused.errors.empty());

  // Output::replace empties the log first, so the origin line appended earlier must be gone.
  made = runQuorvex(QUORVEX_PROGRAM, {"set", "msg", "point.log", "tiny"}, Output::replace, "inspoint.log");
  EXPECT_TRUE(readHostFile("inspoint.log").starts_with("Writing NodeInfo.Cfg...\n"));
  EXPECT_EQ(readHostFile("inspoint.log").find("Origin#3"), std::string::npos);

  // When the program cannot be launched there is no exit code to judge; the reason is in
  // `startError`, which names the path that was tried.
  QuorvexRun missing = runQuorvex(scratch.path() + "/nowhere/quorvex", {"manual"}, Output::captured);
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.startError.find("nowhere/quorvex"), std::string::npos);
}

// Both directories hold a file named install, so comparing bare file names would not be enough:
// the directory decides. An empty path, meaning an unknown program, removes nothing.
TEST(OwnProgram, IsRemovedOnlyWhenItLiesInTheCurrentDirectory) {
  ScratchDir scratch;
  makeHostDir("elsewhere");
  writeHostFile("install", "program");
  writeHostFile("elsewhere/install", "program");
  EXPECT_FALSE(removeOwnProgram(""));
  EXPECT_FALSE(removeOwnProgram(scratch.path() + "/elsewhere/install"));
  EXPECT_TRUE(platform::fileExists("elsewhere/install"));
  EXPECT_TRUE(removeOwnProgram(scratch.path() + "/install"));
  EXPECT_FALSE(platform::fileExists("install"));
}

// The installer run in-process, with the built quorvex beside a program path
// outside the point's directory (so nothing of the build is removed), or with
// a stand-in program file in the point's directory and quorvex on the PATH.
struct Installation {
  // The backend must stay declared before the console, which is built on a reference to it:
  // members are constructed in this order and destroyed in reverse.
  platform::HeadlessBackend backend;
  platform::Console console{backend};
  // The PATH is empty here, so quorvex can be found only beside the given program path.
  int run() {
    const std::string beside = (std::filesystem::path(QUORVEX_PROGRAM).parent_path() / "install").string();
    return runInstaller(console, {beside, ""});
  }
  // Writes the program file anew on each call, so a second run in the same directory finds it
  // again. No quorvex lies beside it, which makes the search fall through to the PATH.
  int runFromPointDirectory() {
    writeHostFile("vellumor-install", "the program");
    const std::string own = (std::filesystem::current_path() / "vellumor-install").string();
    return runInstaller(console, {own, std::filesystem::path(QUORVEX_PROGRAM).parent_path().string()});
  }
  // Unused rows at the bottom become bare line ends, so a test that wants the last text on the
  // screen has to trim them.
  std::string screen() const {
    std::string all;
    for (const std::string& r : platform::screenRows(console)) all += r + "\n";
    return all;
  }
};

// Answers for a whole English run: address 2:332/100.7, an echomail area 5,
// a banner of 60 characters, which the origin table refuses, the boss's host
// as proposed, and a password with a quote, which binkd's file cannot carry.
std::string englishAnswers() {
  // Ctrl-Y (\x19) goes ahead of an answer that must replace the proposed text. It stands in a
  // literal of its own because a hex escape takes in all hex digits after it: "\x192" would be one
  // escape, not Ctrl-Y and a 2. The last space is the key pressed after the editor page; other
  // tests cut it off, so it must stay last.
  return std::string("e") + "y" + std::string(6, '\r') + "y" +
         "\x19" "2\r" "\x19" "332\r" "\x19" "100\r" "\x19" "7\r" "\r" + "mario rossi\r" + "\x19" +
         std::string(60, 'b') + "\r" + "Rossi's point\r" + "0123\r" + "pw$`\"x\r" + "\r" + "\r" + "\r" + "y" + std::string(7, '\r') +
         "y" + " " + "5\r" "Linux\r" "linux.ita\r" "\r\r" "\r" + " ";
}

// Two answers make a command fail: the banner of 60 characters stops setorigin and the quote in
// the password stops binkdconfig. The run must still reach its end, and return 1.
TEST(Installer, MakesThePointAndReportsTheCommandsThatFailed) {
  ScratchDir scratch;
  Installation installation;
  installation.backend.type(englishAnswers());
  const int code = installation.runFromPointDirectory();
  // All keys were used, so the answers and the prompts still match one for one. A new prompt in
  // the installer needs its key in englishAnswers.
  EXPECT_TRUE(installation.backend.scriptEnded());
  const std::string screen = installation.screen();

  for (const char* name : {"Binkley.Cfg", "NodeInfo.Cfg", "vellumor.cfg", "nodelist.idx", "nodelist.dat",
                           "inspoint.log", "quorvex.doc", "point.log"})
    EXPECT_TRUE(platform::fileExists(name)) << name;
  EXPECT_FALSE(platform::fileExists("msgtmp"));
  // The mailer's file takes the password unchanged on a line of its own, although binkd's file
  // cannot hold it.
  EXPECT_TRUE(readHostFile("Binkley.Cfg").find("\r\nBossPwd pw$`\"x\r\n") != std::string::npos);
  EXPECT_EQ(readHostFile("vellumor.cfg"), readerConfig(Language::english));
  // Both messages went into the netmail area: two index records.
  EXPECT_EQ(readHostFile("msg/MPTR0000.VYN").size(), 20u);
  // The log shows eight stars for a password of six characters, so the mask does not give away its
  // length either.
  const std::string log = readHostFile("inspoint.log");
  EXPECT_NE(log.find("Friend#0 (2:332/100.0) has session password ********\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("pw$`"), std::string::npos) << log;
  EXPECT_NE(log.find("Area #5 has new echotag LINUX.ITA"), std::string::npos) << log;
  EXPECT_TRUE(readHostFile("quorvex.doc").starts_with("QUORVEX - "));

  // The refused banner is in the log and in the summary; the run goes on.
  EXPECT_NE(log.find("\"" + std::string(60, 'b') + "\" is too long to be an origin"), std::string::npos) << log;
  // The summary names each failed command with its reason; export may fail
  // too while this quorvex cannot write packets, and nothing else does.
  const std::string head = "These quorvex commands failed:\n", tail = "See inspoint.log, and fix them before calling the boss.\n";
  // The ASSERT guards the substr below, which needs both marks found and in this order.
  const size_t from = screen.find(head), to = screen.find(tail);
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << screen;
  const std::string summary = screen.substr(from + head.size(), to - from - head.size());
  // Neither row passes 79 characters. The first ends at 78, and its next word would reach 82; the
  // second stops at 79 in the middle of a phrase, so the cut goes by characters and not by
  // sentences.
  const std::string refused = "  setorigin: \"" + std::string(60, 'b') + "\" is\n"  // cut to one line
                              "  binkdconfig: the session password holds a blank, \"#\", \",\" or a quote, or is \"\n";
  EXPECT_TRUE(summary == refused || (summary.starts_with(refused) && summary.substr(refused.size()).starts_with("  export: ")))
      << summary;
  EXPECT_FALSE(platform::fileExists("binkd.cfg"));
  EXPECT_NE(screen.find("NodeInfo.Cfg : the configuration of the message base\n"), std::string::npos) << screen;
  // A run with failed commands says so last, and keeps its program to be run again.
  EXPECT_EQ(screen.find("All right"), std::string::npos) << screen;
  // The blank rows are trimmed first so that ends_with tests the last line with text.
  EXPECT_TRUE(screen.substr(0, screen.find_last_not_of('\n') + 1)
                  .ends_with("\nThe installation is NOT complete. To try again: ./vellumor-install"))
      << screen;
  EXPECT_TRUE(platform::fileExists("vellumor-install"));
  EXPECT_EQ(code, 1);
}

// Sorted because a directory iterator gives the names in no fixed order.
std::vector<std::string> directoryNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Ctrl-C stops the run at any prompt. Before the point's files are written the
// package stays as it was, the mailer's language files included; after, the
// run names what it wrote, and a new run asks before replacing the point.
TEST(Installer, CtrlCStopsItAtAnyPrompt) {
  // Each case cuts the full answers just before some prompt and puts Ctrl-C there, so the keys
  // ahead of it are those of a good run.
  const std::string answers = englishAnswers();
  const size_t atAreaNumber = answers.find("5\rLinux");
  const std::string english = "Stopped (Ctrl-C).\nNothing was written: the directory is as it was.\n";
  // At the first prompt no language is chosen yet, so the message comes in both. The second case
  // stops after the zone, at the net field. The third types a 4 before Ctrl-C, so a half-filled
  // field must not hold the stop back.
  const struct Case {
    const char* prompt;
    std::string typed;
    std::string shown;  // alone on the screen
  } beforeWriting[] = {
      {"the language", "\x03",
       "Interrotto - Stopped (Ctrl-C).\nNon ho scritto niente: la directory e' come prima.\n"
       "Nothing was written: the directory is as it was.\n"},
      {"a field of the address page", answers.substr(0, answers.find("\x19" "332")) + "\x03", english},
      {"the area number", answers.substr(0, atAreaNumber) + "4\x03", english},
  };
  for (const Case& c : beforeWriting) {
    SCOPED_TRACE(c.prompt);
    ScratchDir scratch;
    writeHostFile("binkley.eng", "eng");
    writeHostFile("binkley.ita", "ita");
    Installation installation;
    installation.backend.type(c.typed);
    EXPECT_EQ(installation.runFromPointDirectory(), 1);
    EXPECT_TRUE(installation.backend.scriptEnded());
    const std::string screen = installation.screen();
    // Nothing but line ends may follow the message: the page that was being filled in has to be
    // cleared away.
    EXPECT_TRUE(screen.starts_with(c.shown) && screen.find_first_not_of('\n', c.shown.size()) == std::string::npos)
        << screen;
    // The two language files must keep their names; vellumor-install is there because the helper
    // wrote it.
    EXPECT_EQ(directoryNames(), (std::vector<std::string>{"binkley.eng", "binkley.ita", "vellumor-install"}));
  }

  SCOPED_TRACE("the key after the editor page");
  ScratchDir scratch;
  writeHostFile("binkley.eng", "eng");
  Installation installation;
  // Swaps the closing space for Ctrl-C, which stops the run after the point's files are written
  // but before quorvex.doc is made.
  installation.backend.type(answers.substr(0, answers.size() - 1) + "\x03");
  EXPECT_EQ(installation.runFromPointDirectory(), 1);
  const std::string screen = installation.screen();
  EXPECT_NE(screen.find("Stopped (Ctrl-C).\nWritten so far:\n"
                        "  binkley.lng, msg/, in/, out/, Binkley.Cfg, inspoint.log, NodeInfo.Cfg,\n"
                        "  the message base in msg, nodelist.idx, nodelist.dat, vellumor.cfg\n"
                        "To install again: ./vellumor-install (it asks before replacing a point).\n"),
            std::string::npos)
      << screen;
  EXPECT_TRUE(platform::fileExists("vellumor-install"));
  EXPECT_FALSE(platform::fileExists("quorvex.doc"));

  // A new console over the same directory: the point written above is still there, so the run must
  // ask, and "n" must leave it as it is.
  Installation again;
  again.backend.type("e" "n");
  EXPECT_EQ(again.runFromPointDirectory(), 1);
  EXPECT_NE(again.screen().find("Install again all the same? [y/N] n\nNothing changed."), std::string::npos)
      << again.screen();
  EXPECT_EQ(readHostFile("vellumor.cfg"), readerConfig(Language::english));
}

// No keys are typed, so the refusal must come without an answer from the user. The scratch
// directory serves both as the installer's place and as the PATH, and holds no quorvex.
TEST(Installer, WithoutQuorvexNothingIsWritten) {
  ScratchDir scratch;
  writeHostFile("binkley.eng", "eng");
  platform::HeadlessBackend backend;
  platform::Console console(backend);
  EXPECT_EQ(runInstaller(console, {scratch.path() + "/install", scratch.path()}), 1);
  // Compares the first 40 characters of the row, which is why the text ends inside a word.
  EXPECT_EQ(platform::screenRow(console, 2).substr(0, 40), "I cannot find quorvex beside this progra");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST(Installer, AQuorvexThatCannotRunStopsItBeforeAnyFile) {
  ScratchDir scratch;
  makeHostDir("package");
  // With its execute bits set this file passes the search, but its interpreter does not exist, so
  // the launch fails. The run has to find that out before it writes anything.
  writeHostFile("package/quorvex", "#!/nowhere/at/all\n");
  ::chmod("package/quorvex", 0755);
  platform::HeadlessBackend backend;
  platform::Console console(backend);
  EXPECT_EQ(runInstaller(console, {scratch.path() + "/package/install", ""}), 1);
  std::string screen;
  // Joined without line ends, since the path can make the message run over more than one row.
  for (const std::string& row : platform::screenRows(console)) screen += row;
  EXPECT_NE(screen.find("I cannot run quorvex (" + scratch.path() + "/package/quorvex: "), std::string::npos) << screen;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST(Installer, AnExistingPointIsReplacedOnlyWhenTheUserSaysSo) {
  ScratchDir scratch;
  // The content is no real configuration: that a file of this name exists is enough for the
  // installer to ask.
  writeHostFile("NodeInfo.Cfg", "the point that is here");
  Installation installation;
  installation.backend.type("e" "n");
  EXPECT_EQ(installation.run(), 1);
  EXPECT_NE(installation.screen().find("Install again all the same? [y/N] n\nNothing changed."), std::string::npos)
      << installation.screen();
  EXPECT_EQ(readHostFile("NodeInfo.Cfg"), "the point that is here");

  Installation again;
  again.backend.type("e" "y" "n");  // replace: yes; then no at the explanation page
  EXPECT_EQ(again.run(), 1);
  EXPECT_NE(again.screen().find("OK, We'll continue later"), std::string::npos);
}

// What quorvex writes may carry texts of a base; on the installer's screen
// only its line ends and bells act.
TEST(Installer, QuorvexOutputIsShownAsText) {
  ScratchDir scratch;
  makeHostDir("package");
  // Answers `manual` properly and fails every other command with exit code 2 and a text full of
  // control characters. The doubled backslashes leave the escapes for the shell's printf to turn
  // into bytes.
  writeHostFile("package/quorvex",
                "#!/bin/sh\n"
                "[ \"$1\" = manual ] && { echo 'QUORVEX - manual'; exit 0; }\n"
                "printf 'Area #5(A\\033]0;owned\\007\\rB\\bC) is not defined\\n\\a' >&2\n"
                "exit 2\n");
  ::chmod("package/quorvex", 0755);
  platform::HeadlessBackend backend;
  platform::Console console(backend);
  backend.type(englishAnswers());
  EXPECT_EQ(runInstaller(console, {scratch.path() + "/package/install", ""}), 1);
  std::string screen;
  for (const std::string& row : platform::screenRows(console)) screen += row + "\n";
  // The bells ring (quorvex's own ring after its error texts).
  EXPECT_NE(screen.find("Area #5(A\x1b]0;owned\x0d" "B\x08" "C) is not defined\n"), std::string::npos) << screen;
  // The text holds two bells, \007 and \a, so a total of 2 matches one showing of it on the
  // screen. The carriage return and the backspace must appear as characters there instead of
  // moving the cursor.
  EXPECT_EQ(backend.bellCount(), 2);
}

TEST(Installer, ADirectoryThatCannotBeMadeStopsTheRunBeforeAnyFile) {
  ScratchDir scratch;
  // A plain file under the name msg makes creating the directory fail.
  writeHostFile("msg", "a file where the base should go");
  Installation installation;
  // Leaves out the last key, because the run stops before the prompt it is meant for.
  installation.backend.type(englishAnswers().substr(0, englishAnswers().size() - 1));
  EXPECT_EQ(installation.run(), 1);
  EXPECT_NE(installation.screen().find("I cannot create the directory msg: the installation stops here."),
            std::string::npos)
      << installation.screen();
  EXPECT_FALSE(platform::fileExists("Binkley.Cfg"));
  EXPECT_FALSE(platform::fileExists("inspoint.log"));
}

}  // namespace
}  // namespace install
