/*
 * Exercises the configuration commands at two levels. The fixture tests run command lines inside
 * the test process on a sample base, catch refusals and compare the files on disk. The two plain
 * tests build shell lines around QUORVEX_PROGRAM in a scratch directory and judge exit codes,
 * redirected output and the files left behind. The last one is a long chain whose order matters:
 * set-up commands write the configuration and tables, their bytes are decoded field by field, then
 * two messages are posted, exported and read back from the opened base.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "msgbase/friends.h"
#include "msgbase/message_fetch.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/refusal.h"
#include "msgbase/testing/test_base.h"
#include "quorvex/command.h"
#include "quorvex/command_line_fixture.h"

namespace quorvex {
namespace {

using msgbase::testing::Refusal;
using msgbase::testing::refusalOf;
using platform::testing::readHostFile;

// A sample base on disk, not yet opened: each command line opens it as the
// program does.
class ConfigCommandLineTest : public testing::CommandLineTest {
 protected:
  // The sample lists a single area, number 1, so area 5 is new when a test below passes it to
  // create.
  ConfigCommandLineTest() : CommandLineTest({{1, "Italian chat", "IT.CHAT"}}) {}
  // The bytes of the configuration and of the area table, joined, so that one comparison before
  // and after a command shows a change in either file.
  std::string files() { return readHostFile("NodeInfo.Cfg") + readHostFile("msg/BaseDesc.Vyn"); }
};

// Looks the words up without running them. The list commands stand here in capitals and in small
// letters in the tests below, so the lookup has to ignore case.
TEST_F(ConfigCommandLineTest, EveryWordTheInstallerSendsOrTheTextsNameIsACommand) {
  for (const char* word : {"set", "setattaches", "setinbound", "setoutbound", "setuser", "setnode", "setfriend",
                           "setuucp", "reset5dmsgid", "settempdir", "setfake", "setpackerdir", "setorigin", "create",
                           "setexport", "LISTAREAS", "LISTUSERS", "LISTAKAS", "LISTFRIENDS", "LISTORIGINS",
                           "LISTROUTE"})
    EXPECT_NE(findCommand(word), nullptr) << word;
}

// Covers too few words (set without SIZE, setnode without POINT), too many (a word after
// reset5dmsgid), an unknown option and an empty DESCRIPTION or TAG, which counts as missing
// although the number of words is right.
TEST_F(ConfigCommandLineTest, WrongArgumentsAreUsageErrorsThatChangeNothing) {
  // Taken once, before the first case: each case is compared with this same state, so changes
  // cannot add up unnoticed from case to case.
  std::string before = files();
  struct Case {
    Arguments words;
    std::string usage;
  } cases[] = {
      {{"set", "msg", "point.log"}, "set DIR LOGFILE SIZE"},
      {{"setnode", "0", "2", "332", "100"}, "setnode INDEX ZONE NET NODE POINT [DOMAIN]"},
      {{"create", "5", "", "TAG", "100", "14"}, "create AREA \"DESCRIPTION\" TAG MAXMSGS MAXDAYS [ORIGIN]"},
      {{"create", "5", "Desc", "", "100", "14"}, "create AREA \"DESCRIPTION\" TAG MAXMSGS MAXDAYS [ORIGIN]"},
      {{"listareas", "all"}, "listareas [DETAILS]"},
      {{"reset5dmsgid", "now"}, "reset5dmsgid "},
  };
  // The usage line is the command's name, a space and its argument text. A command without
  // arguments therefore keeps the space at the end, as in "reset5dmsgid ".
  for (const Case& c : cases) {
    EXPECT_EQ(refusalOf([&] { run(c.words); }), (Refusal{1, "usage: quorvex " + c.usage + "\n"})) << c.words[0];
    EXPECT_EQ(files(), before) << c.words[0];
  }
  // Usage errors travel in the refusal and leave standard output empty; this one check covers the
  // output of all the cases above.
  EXPECT_EQ(out.text(), "");
}

// A number is read from its leading digits and the rest is dropped: "100abc" gives 100 messages,
// "2nd" gives user 2, and "x14", which has none, gives 0 days. Echotags are stored in capitals, so
// linux.ita is listed as LINUX.ITA.
TEST_F(ConfigCommandLineTest, WordsAndNumbersAreReadTheSystemsWay) {
  EXPECT_EQ(run({"CREATE", "5", "Linux", "linux.ita", "100abc", "x14", ""}), 0);
  EXPECT_EQ(run({"SetUser", "2nd", "Anna Verdi"}), 0);
  EXPECT_EQ(run({"listareas", "Details"}), 0);
  EXPECT_EQ(run({"listusers"}), 0);
  // The output of all four runs together, so the searches below do not tell which command printed
  // a line.
  std::string text = out.text();
  EXPECT_NE(text.find("Area #5 has new echotag LINUX.ITA\n"), std::string::npos);
  EXPECT_EQ(text.find("has now origin"), std::string::npos);  // an empty ORIGIN is none
  EXPECT_NE(text.find("    5 : Linux (Tag: LINUX.ITA)\n       100 msgs, 0 days,"), std::string::npos);
  EXPECT_NE(text.find("2 : Anna Verdi\n"), std::string::npos);
  // Areas run from 0 to 63, so 64 is the first number refused. The words are otherwise valid,
  // which leaves the area number as the cause.
  EXPECT_EQ(refusalOf([&] { run({"create", "64", "Out", "OUT", "1", "1"}); }),
            (Refusal{1, "64 is not a valid area number\a\n"}));
}

// "set" into a directory that is not there warns about it on standard error,
// with the argument as typed, before it fails to create the first base file.
TEST(SetIntoAMissingDirectory, WarnsBeforeItFails) {
  // The second field shows how a typed directory becomes a base path: capitals, slashes turned
  // into backslashes, and a closing backslash added only where there is none, so "db\" gives "DB\"
  // and not "DB\\".
  struct Case {
    std::string directory;
    std::string firstFile;
  } cases[] = {
      {"m", "M\\BaseDesc.Vyn"},
      {"db\\", "DB\\BaseDesc.Vyn"},
      {"nowhere/deeper", "NOWHERE\\DEEPER\\BaseDesc.Vyn"},
  };
  // Each case has its own scratch directory, so no file of an earlier case can change the outcome.
  for (const Case& c : cases) {
    platform::testing::ScratchDir scratch;
    // The single quotes keep the shell from reading the backslash in "db\". TMP and TEMP are
    // overridden for this one command, so the caller's settings play no part.
    std::string line = std::string("TMP= TEMP= " QUORVEX_PROGRAM " set '") + c.directory +
                       "' point.log tiny >out.log 2>err.log";
    // std::system gives a wait status, not an exit code; WEXITSTATUS means something only after
    // WIFEXITED has said yes, hence the ASSERT between them.
    int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.directory;
    // A file that cannot be created ends with 2, apart from the 1 of a refused argument.
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.directory;
    // The whole text is compared, which also fixes the order: first the warning with the typed
    // name, then the failure with the converted one.
    EXPECT_EQ(readHostFile("err.log"), "Warning: directory " + c.directory +
                                           " does not exist; please create it.\n"
                                           "I cannot create the Quorvex files; please check for " +
                                           c.firstFile + "\a\n");
  }
}

// The set-up commands of a new point, as the installer sends them, through the
// program itself: each run starts from the files the last one left.
TEST(InstallerSequence, BuildsTheBaseStepByStep) {
  platform::testing::ScratchDir scratch;
  // The three directories must exist before the commands name them, or each would add a warning to
  // errors.log, which is compared in full below.
  platform::testing::makeHostDir("msg");
  platform::testing::makeHostDir("in");
  platform::testing::makeHostDir("out");
  // Runs the program once and gives its exit code, or -1 when it did not end normally, which
  // matches no expected code. Each word goes in single quotes, so spaces and empty words arrive as
  // one argument; a word with a single quote in it would break the line.
  auto quorvex = [](const std::vector<std::string>& words) {
    std::string line = "TMP= TEMP= " QUORVEX_PROGRAM;
    for (const std::string& word : words) line += " '" + word + "'";
    // Both logs are appended to, so each ends up with the text of the whole sequence in order.
    line += " >>inspoint.log 2>>errors.log";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The order carries meaning: set creates the files the others change, origin 0 is set before
  // create links area 5 to it, and friend 0 and area 5 exist before setexport joins them.
  std::vector<std::vector<std::string>> commands = {
      {"set", "msg", "point.log", "tiny"},
      {"setattaches", ".", "bt", "pack"},
      {"setinbound", "in"},
      {"setoutbound", "out"},
      {"setuser", "0", "Mario Rossi"},
      {"setnode", "0", "2", "332", "100", "7", "fidonet"},
      {"setfriend", "0", "2", "332", "100", "0", "PKZIP.EXE", "-aex"},
      {"setuucp", "2", "332", "1", "2", "332", "1"},
      {"reset5dmsgid"},
      {"settempdir", "c:\\temp"},
      {"setfake", "12345"},
      {"setpackerdir", "c:\\pack"},
      {"setorigin", "0", "Another point of view"},
      {"create", "0", "Matrix (or Netmail)", "#NETMAIL", "100", "14", ""},
      {"create", "5", "Linux users", "LINUX.ITA", "100", "14", "0"},
      {"setexport", "5", "0"},
      {"create", "63", "Bad Messages", "#BAD", "100", "14"},
  };
  // Stops at the first command that fails, since the later ones build on its files.
  for (const auto& command : commands) ASSERT_EQ(quorvex(command), 0) << command[0];
  // A banner too long for an origin is refused and leaves origin 0 as it was.
  EXPECT_EQ(quorvex({"setorigin", "0", std::string(59, 'b')}), 1);

  // Exact equality also proves the other commands silent on standard error. The two missing
  // directories bring only a warning: settempdir and setpackerdir still ended with 0 above.
  EXPECT_EQ(readHostFile("errors.log"),
            "Warning: directory c:\\temp does not exist; please create it.\n"
            "Warning: directory c:\\pack does not exist; please create it.\n"
            "\"" + std::string(59, 'b') + "\" is too long to be an origin\a\n");
  std::string writingConfig = "Writing NodeInfo.Cfg...\n";
  std::string writingTable = "Writing MSG\\BaseDesc.Vyn...\n";
  // One write of the configuration for each command from setattaches to setnode, the five between
  // set and setfriend.
  std::string fiveTimes;
  for (int i = 0; i < 5; ++i) fiveTimes += writingConfig;
  // After the friend line come the writes of setuucp, reset5dmsgid and settempdir, and after the
  // fakenet line those of setfake and setpackerdir. The friend and origin commands name no file
  // they write.
  EXPECT_EQ(readHostFile("inspoint.log"),
            writingConfig +
                "Creating MSG\\BaseDesc.Vyn...\n"
                "Creating MSG\\Origins.Vyn...\n"
                "Creating MSG\\DestPtr.Vyn...\n"
                "Creating MSG\\FriendNd.Vyn...\n"
                "Creating MSG\\LastRead.Vyn...\n" +
                fiveTimes + "Friend#0 set to 2:332/100.0\n" + writingConfig + writingConfig + writingConfig +
                "Fakenet set to 12345\n" + writingConfig + writingConfig +
                "Origin#0 set to \"Another point of view\"\n" + writingTable + writingTable +
                "Area #5 has new echotag LINUX.ITA\n"
                "Area #5(LINUX.ITA) has now origin #0(Another point of view)\n" +
                writingTable + writingTable);

  std::string config = readHostFile("NodeInfo.Cfg");
  // The decoder gets a bare pointer without a length, so the size must be right before it reads.
  ASSERT_EQ(config.size(), msgbase::kNodeConfigSize);
  msgbase::NodeConfig node;
  msgbase::decodeNodeConfig(reinterpret_cast<const uint8_t*>(config.data()), node);
  // Directories are stored in capitals with a closing backslash, "msg" as "MSG\" and "." as ".\",
  // while the log file's name keeps its case.
  EXPECT_EQ(node.baseDir.str(), "MSG\\");
  EXPECT_EQ(node.areaCount, 64);
  EXPECT_EQ(node.logFile.str(), "point.log");
  EXPECT_EQ(node.attachDir.str(), ".\\");
  EXPECT_EQ(node.attachMailer, 2);
  EXPECT_EQ(node.attachPacking, 1);
  EXPECT_EQ(node.inboundDir.str(), "IN\\");
  EXPECT_EQ(node.outboundDir.str(), "OUT\\");
  EXPECT_EQ(node.users[0].str(), "Mario Rossi");
  EXPECT_EQ(node.akas[0].address, (msgbase::NetAddress{2, 332, 100, 7}));
  EXPECT_EQ(node.akas[0].domain.str(), "fidonet");
  // The six numbers of setuucp are two addresses of zone, net and node, without a point.
  EXPECT_EQ(node.gatewayFlags, msgbase::kGatewayDefined);
  EXPECT_EQ(node.gatewayOut, (msgbase::GatewayAddress{2, 332, 1}));
  EXPECT_EQ(node.gatewayIn, (msgbase::GatewayAddress{2, 332, 1}));
  EXPECT_EQ(node.removeFlags, 0);
  EXPECT_EQ(node.tempDir.str(), "C:\\TEMP\\");
  EXPECT_EQ(node.fakeNet, 12345);
  EXPECT_EQ(node.packerDir.str(), "C:\\PACK\\");
  // No command in the sequence gives a tearline, so this is the text a new configuration starts
  // with.
  EXPECT_EQ(node.tearline.str(), "and nothing else");

  std::string friends = readHostFile("msg/FriendNd.Vyn");
  ASSERT_EQ(friends.size(), msgbase::kFriendRecordSize);
  msgbase::FriendRecord boss;
  boss.load(reinterpret_cast<const uint8_t*>(friends.data()));
  EXPECT_EQ(boss.address, (msgbase::NetAddress{2, 332, 100, 0}));
  EXPECT_EQ(boss.packer.str(), "PKZIP.EXE");
  EXPECT_EQ(boss.packerArgs.str(), "-aex");
  EXPECT_EQ(boss.flags, msgbase::kFriendDefined);

  std::string origins = readHostFile("msg/Origins.Vyn");
  // The banner has 21 characters, and the zero that ends it is the 22nd; the refused banner of 59
  // letters left no trace here.
  EXPECT_EQ(origins.substr(0, 22), std::string("Another point of view") + '\0');

  std::string table = readHostFile("msg/BaseDesc.Vyn");
  ASSERT_EQ(table.size(), 64u * 256u);
  // Area a starts at byte a * 256, so area 5 is read from byte 1280. The table's size is checked
  // first, which keeps numbers up to 63 inside it.
  auto area = [&](int a) {
    msgbase::AreaRecord record;
    record.load(reinterpret_cast<const uint8_t*>(table.data()) + a * 256);
    return record;
  };
  EXPECT_EQ(area(0).tag.str(), "#NETMAIL");
  EXPECT_EQ(area(0).maxMessages, 100);
  EXPECT_EQ(area(5).description.str(), "Linux users");
  EXPECT_EQ(area(5).maxDays, 14);
  EXPECT_TRUE(area(5).friendLinked(0));
  EXPECT_EQ(area(5).originIndex, 0);
  EXPECT_EQ(area(63).tag.str(), "#BAD");
  // Area 1 was never created: its description is empty, yet its record already carries a limit of
  // 200 messages.
  EXPECT_TRUE(area(1).description.empty());
  EXPECT_EQ(area(1).maxMessages, 200);
  EXPECT_EQ(readHostFile("msg/LastRead.Vyn"), std::string(1024, '\0'));

  // The two first messages: a test message, and the Areafix request from user 0
  // with the session password in its subject; export sends both to the boss.
  platform::testing::writeHostFile("msgtmp", "Hi, I'm installed also here, at Mario Rossi's point!\n");
  ASSERT_EQ(quorvex({"post", "0", "msgtmp", "Sefrin", "Point Keeper", "installation succesful", "2", "332", "1",
                     "0", "private", "kill"}),
            0);
  platform::testing::writeHostFile("msgtmp", "LINUX.ITA\n---\nthe point installer\n");
  // The sender "0" is the number of a user and not a name; the message read back below comes from
  // Mario Rossi.
  ASSERT_EQ(quorvex({"post", "0", "msgtmp", "0", "Areafix", "secret -l", "2", "332", "100", "0"}), 0);
  EXPECT_EQ(quorvex({"export"}), 0);
  // The flow file is named by net and node in hexadecimal, four digits each: 332 is 014c and 100
  // is 0064, the boss's address.
  EXPECT_EQ(readHostFile("out/014c0064.flo").substr(0, 2), "^/");

  msgbase::Base base;
  msgbase::openBase(base, msgbase::kWholeBase);
  ASSERT_EQ(msgbase::messageCountOf(base, 0), 2);
  msgbase::FetchedMessage test = msgbase::fetchMessage(base, 0, 0);
  EXPECT_EQ(test.fromName, "Sefrin");
  EXPECT_EQ(test.toName, "Point Keeper");
  EXPECT_EQ(test.subject, "installation succesful");
  EXPECT_EQ(test.attributes, msgbase::kAttrPrivate | msgbase::kAttrKillSent | msgbase::kAttrLocal);
  // Export marks the kill message deleted but leaves it in the base, which is why it still counts
  // and can be fetched here.
  EXPECT_EQ(test.status, msgbase::kStatusStored | msgbase::kStatusSent | msgbase::kStatusDeleted);
  EXPECT_EQ(test.toAddress.address, (msgbase::NetAddress{2, 332, 1, 0}));
  EXPECT_EQ(test.fromAddress.address, (msgbase::NetAddress{2, 332, 100, 7}));
  // The body's last line end, and the CR that closes every body, as a DOS text file gave them.
  // The export gave it the MSGID it went out with.
  EXPECT_EQ(test.text.substr(0, 28), "\x01MSGID: 2:332/100.7@fidonet ");
  // The end of the MSGID line is not compared; the check goes on after the first CR. The literal
  // is split after \x01 because the F of FMPT is a hexadecimal digit and would be taken into the
  // escape.
  EXPECT_EQ(test.text.substr(test.text.find('\r') + 1),
            "\x01" "FMPT 7\rHi, I'm installed also here, at Mario Rossi's point!\r\r");
  msgbase::FetchedMessage areafix = msgbase::fetchMessage(base, 0, 1);
  EXPECT_EQ(areafix.fromName, "Mario Rossi");
  EXPECT_EQ(areafix.toName, "Areafix");
  EXPECT_EQ(areafix.subject, "secret -l");
  EXPECT_EQ(areafix.toAddress.address, (msgbase::NetAddress{2, 332, 100, 0}));
  EXPECT_EQ(areafix.text.substr(areafix.text.find('\r') + 1), "\x01" "FMPT 7\rLINUX.ITA\r---\rthe point installer\r\r");
  std::string journal = readHostFile("msg/DestPtr.Vyn");
  // One record for each posted message, in the order of posting, with the addressee's name at its
  // start.
  ASSERT_EQ(journal.size(), 2 * msgbase::kDestPtrRecordSize);
  EXPECT_EQ(std::string(journal.c_str()), "Point Keeper");
  EXPECT_EQ(std::string(journal.c_str() + msgbase::kDestPtrRecordSize), "Areafix");
}

}  // namespace
}  // namespace quorvex
