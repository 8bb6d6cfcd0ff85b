/*
 * Runs the message commands through runCommandLine and reads back what they left in the files. The
 * fixture keeps one Base and one output stream for the length of a test, so newOutput is called
 * between steps to set earlier text aside. Stored messages and index records are read with msgbase
 * functions, refusals are caught with programExitOf, and snapshots of the whole directory show
 * that a refused command wrote nothing. One test starts the built program instead, to see exit
 * codes as a shell sees them.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/testing/program_exit_of.h"
#include "msgbase/testing/test_base.h"
#include "platform/format.h"
#include "platform/testing/environment_variable.h"
#include "platform/testing/scratch_dir.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

using msgbase::testing::programExitOf;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;

// The sample base, with a LastRead.Vyn as a new base has it; each command line
// opens the base again as the program does.
class MessageCommandsTest : public msgbase::testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    // 1024 zero bytes: setlastread refuses a file too short for the entry, and an entry not yet
    // set reads as 0.
    writeHostFile("msg/LastRead.Vyn", std::string(16 * 64, '\0'));
    writeHostFile("msgtmp", "Hi, I'm installed also here, at Mario Rossi's point!\n");
  }
  int run(const Arguments& words) { return runCommandLine(base, words); }
  // Every file of the base directory, by name.
  std::map<std::string, std::string> files() {
    // Maps names to whole contents, so that comparing two results shows a changed byte as well as
    // a file made or removed.
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator("msg"))
      all[entry.path().filename()] = readHostFile(entry.path());
    return all;
  }
  // The captured text keeps growing; seen_ remembers how much of it was handed out, and each call
  // gives what came after. A call with its result dropped skips what the steps before it printed.
  std::string newOutput() {
    std::string text = out.text();
    std::string fresh = text.substr(seen_);
    seen_ = text.size();
    return fresh;
  }
  size_t seen_ = 0;
};

TEST_F(MessageCommandsTest, PostStoresTheInstallersTwoMessages) {
  EXPECT_EQ(run({"post", "0", "msgtmp", "Sefrin", "Gianni Verdi", "installation succesful", "2", "331", "1", "0",
                 "private", "kill"}),
            0);
  writeHostFile("msgtmp", "IT.CHAT\nLINUX.ITA\n---\nsent by the installer\n");
  // The command, the file name and the attribute word are typed in another case here: the file
  // written as msgtmp is found as MSGTMP and reported as typed.
  EXPECT_EQ(run({"POST", "0", "MSGTMP", "0", "Areafix", "secret -l", "2", "332", "100", "0", "Hold"}), 0);
  EXPECT_EQ(newOutput(), "Saving msgtmp as message #0\nSaving MSGTMP as message #1\n");

  msgbase::FetchedMessage test = msgbase::fetchMessage(base, 0, 0);
  EXPECT_EQ(test.fromName, "Sefrin");
  EXPECT_EQ(test.toName, "Gianni Verdi");
  EXPECT_EQ(test.subject, "installation succesful");
  EXPECT_EQ(formatAddress(test.toAddress.address), "2:331/1.0");
  // local is set although it was not among the words.
  EXPECT_EQ(test.attributes, msgbase::kAttrPrivate | msgbase::kAttrKillSent | msgbase::kAttrLocal);
  // The literal is split after \x01 because F is a hex digit and would be taken into the escape.
  // The text ends with the CR of its own last line and one more that is added.
  EXPECT_EQ(test.text, "\x01" "FMPT 7\rHi, I'm installed also here, at Mario Rossi's point!\r\r");

  msgbase::FetchedMessage areafix = msgbase::fetchMessage(base, 0, 1);
  EXPECT_EQ(areafix.fromName, "Mario Rossi");  // user 0
  EXPECT_EQ(areafix.toName, "Areafix");
  EXPECT_EQ(areafix.subject, "secret -l");
  EXPECT_EQ(areafix.attributes, msgbase::kAttrHold | msgbase::kAttrLocal);
  EXPECT_EQ(areafix.text, "\x01" "FMPT 7\rIT.CHAT\rLINUX.ITA\r---\rsent by the installer\r\r");
}

// A file in the locale's charset is converted when it is valid in it; any
// other file, and every file after --cp437, is CP437 as it is.
TEST_F(MessageCommandsTest, PostReadsTheFileInTheLocalesCharset) {
  struct Case {
    const char* locale;
    bool asCp437;
    std::string file, stored, told;
  } cases[] = {
      {"C.UTF-8", false, "citt\u00E0 \u20AC cos\u00EC \u2500\n", "citt\x85 ? cosi' \xC4\r",
       "1 character could not be kept: shown as ?\n"},
      {"C.UTF-8", false, "\u20AC\u00A4\n", "??\r", "2 characters could not be kept: shown as ?\n"},
      {"C.UTF-8", false, "citt\x85 cos\x8D\n", "citt\x85 cosi'\r", ""},          // CP437 from a DOS point
      {"C.UTF-8", false, "caf\xC3\xA9 \xC3\n", "caf\xC3\xA9 \xC3\r", ""},      // not UTF-8 to its end
      {"C.UTF-8", true, "citt\u00E0\n", "citt\xC3\xA0\r", ""},
      {"C", false, "citt\u00E0\n", "citt\xC3\xA0\r", ""},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Set anew in each turn; storeMessage asks for the locale's charset at every run without
    // --cp437, so the change takes effect within one process.
    platform::testing::EnvironmentVariable locale("LC_ALL", c.locale);
    writeHostFile("msgtmp", c.file);
    Arguments words = {"post", "3", "msgtmp", "0", "All", "Hi", "0", "0", "0", "0"};
    if (c.asCp437) words.insert(words.begin() + 1, "--cp437");
    // Stops at a failed post, since the numbers expected in later turns count the messages stored.
    ASSERT_EQ(run(words), 0);
    EXPECT_EQ(newOutput(), c.told + "Saving msgtmp as message #" + std::to_string(number) + "\n");
    EXPECT_EQ(msgbase::fetchMessage(base, 3, number++).text, c.stored + "\r");  // a final CR is added
  }
}

TEST_F(MessageCommandsTest, RefusalsChangeNothing) {
  // One message, number 0, so that message 1 of replace and 3 of lock are missing from an area
  // that is not empty.
  run({"post", "1", "msgtmp", "0", "All", "First", "0", "0", "0", "0"});
  newOutput();
  const std::string postUsage =
      "usage: quorvex post AREA FILE SENDER RECIPIENT SUBJECT ZONE NET NODE POINT [ATTRIBUTE...]\n";
  // The second case has 9 words after post, enough for the table, but 8 once --cp437 is off, so it
  // is fileArguments that refuses it. A replace of -1 is refused as a missing message, since it
  // must not turn into a new one.
  struct Case {
    Arguments words;
    std::pair<int, std::string> refusal;
  } cases[] = {
      {{"post", "1", "msgtmp", "0", "All", "Hi", "2", "332", "100"}, {1, postUsage}},
      {{"post", "--cp437", "1", "msgtmp", "0", "All", "Hi", "2", "332", "100"}, {1, postUsage}},
      {{"post", "1", "msgtmp", "0", "All", "Hi", "2", "332", "100", "0", "private", "urgent"},
       {1, "quorvex post: \"urgent\" is not an attribute word; the words are: private crash fileattach intransit "
           "kill local hold filerequest rrq isrr audit updaterequest\n"}},
      {{"post", "1", "msgtmp", "0", "All", "Hi", "2", "332", "100", "0", "sent"},
       {1, "quorvex post: \"sent\" is not an attribute word; the words are: private crash fileattach intransit "
           "kill local hold filerequest rrq isrr audit updaterequest\n"}},
      {{"post", "1", "msgtmp", "5", "All", "Hi", "2", "332", "100", "0"},
       {1, "quorvex: user 5 has no name; set it with quorvex setuser\n"}},
      {{"post", "1", "msgtmp", "0", "All", std::string(72, 's'), "2", "332", "100", "0"},
       {1, "quorvex: the subject \"" + std::string(72, 's') + "\" is longer than 71 characters\n"}},
      {{"post", "1", "nothere", "0", "All", "Hi", "2", "332", "100", "0"}, {1, "Unable to open input file\a\n"}},
      {{"post", "7", "msgtmp", "0", "All", "Hi", "2", "332", "100", "0"}, {1, "7 is not a valid area number\a\n"}},
      {{"replace", "1", "-1", "msgtmp", "0", "All", "Hi", "2", "332", "100", "0"},
       {1, "the message doesn't exist\a\n"}},
      {{"replace", "1", "1", "msgtmp", "0", "All", "Hi", "2", "332", "100", "0"}, {1, "I can't find the message\a\n"}},
      {{"delete", "1"}, {1, "usage: quorvex delete AREA MESSAGE\n"}},
      {{"lock", "1", "3"}, {1, "I can't find the message\a\n"}},
      {{"setattr", "1", "0", "private", "received"},
       {1, "quorvex setattr: \"received\" is not an attribute word; the words are: private crash sent fileattach "
           "intransit orphan kill local hold filerequest rrq isrr audit updaterequest\n"}},
      {{"setlastread", "8", "1", "0"}, {1, "usage: quorvex setlastread USER AREA MESSAGE\n"}},
      {{"setlastread", "0", "64", "0"}, {1, "64 is not a valid area number\a\n"}},
      {{"getlastread", "-1", "1"}, {1, "usage: quorvex getlastread USER AREA\n"}},
  };
  // Taken once, after the post above, and compared after each case, so a file touched by one case
  // shows up at that case.
  const auto before = files();
  for (const Case& c : cases) {
    EXPECT_EQ(programExitOf([&] { run(c.words); }), c.refusal) << c.words[0] << " " << c.words.size();
    EXPECT_EQ(files(), before) << c.words[0];
  }
  EXPECT_EQ(newOutput(), "");
}

TEST_F(MessageCommandsTest, StatusAndAttributeCommandsReachTheirMessage) {
  // Messages 0 to 2: the cases act on 2, and 1 is looked at each time to show that its neighbour
  // was left alone.
  for (int i = 0; i < 3; ++i) run({"post", "1", "msgtmp", "0", "All", "Hi", "0", "0", "0", "0"});
  newOutput();
  // The cases build on one another, so their order matters. From status 0x0008 delete adds 0x0001
  // and undelete takes it off; received adds 0x0002 there and 0x0004 to the attributes, lock
  // 0x0010 and 0x0400. setattr takes 0x0100 to 0x010A by adding 0x0002 and 0x0008 for crash and
  // sent; clearattr drops 0x0008 and 0x0100, which leaves 0x0002.
  struct Case {
    Arguments words;
    std::string confirmation;
    uint16_t status, attributes;
  } cases[] = {
      {{"delete", "1", "2"}, "message 2 in area 1 deleted\n", 0x0009, 0x0100},
      {{"undelete", "1", "2"}, "message 2 in area 1 undeleted\n", 0x0008, 0x0100},
      {{"received", "1", "2"}, "message 2 in area 1 marked as received\n", 0x000A, 0x0104},
      {{"notreceived", "1", "2"}, "message 2 in area 1 marked as not received\n", 0x0008, 0x0100},
      {{"lock", "1", "2"}, "message 2 in area 1 locked: undeletable\n", 0x0018, 0x0500},
      {{"unlock", "1", "2"}, "message 2 in area 1 unlocked: now you can delete it\n", 0x0008, 0x0100},
      {{"setattr", "1", "2", "Crash", "sent"}, "", 0x0008, 0x010A},
      {{"clearattr", "1", "2", "sent", "local"}, "", 0x0008, 0x0002},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.words), 0) << c.words[0];
    EXPECT_EQ(newOutput(), c.confirmation) << c.words[0];
    EXPECT_EQ(msgbase::readIndexRecord(base, 1, 2).status, c.status) << c.words[0];
    EXPECT_EQ(msgbase::fetchMessage(base, 1, 2).attributes, c.attributes) << c.words[0];
    EXPECT_EQ(msgbase::fetchMessage(base, 1, 1).attributes, 0x0100) << c.words[0];
  }
}

TEST_F(MessageCommandsTest, ReplaceAndLastReadPointers) {
  run({"post", "1", "msgtmp", "0", "All", "First", "0", "0", "0", "0"});
  writeHostFile("second.txt", "Second thoughts\n");
  EXPECT_EQ(run({"replace", "1", "0", "second.txt", "Luca Bianchi", "All", "Again", "0", "0", "0", "0", "rrq"}), 0);
  msgbase::FetchedMessage replaced = msgbase::fetchMessage(base, 1, 0);
  EXPECT_EQ(replaced.fromName, "Luca Bianchi");
  // Compares the 16 characters of the file's one line, CR included, and leaves open what is added
  // after it.
  EXPECT_EQ(replaced.text.substr(0, 16), "Second thoughts\r");
  EXPECT_EQ(msgbase::messageCountOf(base, 1), 1);

  // Pointer 4 is accepted though the area holds one message: the number is not held to the message
  // count. Area 2, asked for below, was not set and shows 0.
  EXPECT_EQ(run({"setlastread", "0", "1", "4"}), 0);
  EXPECT_EQ(run({"getlastread", "0", "1"}), 0);
  EXPECT_EQ(run({"getlastread", "0", "2"}), 0);
  EXPECT_EQ(newOutput(),
            "Saving msgtmp as message #0\n"
            "Saving second.txt as message #0\n"
            "Lastread for Mario Rossi is set to 1/4\n"
            "Lastread for Mario Rossi is set to 1/4\n"
            "Lastread for Mario Rossi is set to 2/0\n");
  platform::removeFile("msg/LastRead.Vyn");
  EXPECT_EQ(programExitOf([&] { run({"setlastread", "0", "1", "4"}); }),
            std::make_pair(1, std::string("I cannot store the lastread pointer in MSG\\LastRead.Vyn\a\n")));
}

// The program itself: the exit codes a script sees.
TEST(MessageCommandsProgram, PostAndExportExitCodes) {
  platform::testing::ScratchDir scratch;
  msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64), {{1, "Italian chat", "IT.CHAT"}});
  writeHostFile("msgtmp", "Ciao a tutti\n");
  auto quorvex = [](const std::string& arguments) {
    // QUORVEX_PROGRAM must be a string literal, as it is joined to the space after it. The
    // redirections start both files afresh at each call, so out.txt holds the last run alone.
    int status = std::system((QUORVEX_PROGRAM " " + arguments + " >out.txt 2>err.txt").c_str());
    // system gives a wait status, not an exit code; a command that did not exit normally gives -1,
    // which matches none of the codes expected.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(quorvex("post 1 msgtmp 0 All 'Hello world' 0 0 0 0 private"), 0);
  EXPECT_EQ(readHostFile("out.txt"), "Saving msgtmp as message #0\n");
  EXPECT_EQ(quorvex("post 1 msgtmp 0 All Hello 0 0 0 0 urgent"), 1);
  // Nothing to send: the area is linked to no friend.
  EXPECT_EQ(quorvex("export"), 0);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex export: areas 0, messages out 0, packets 0, unrouted 0, failed 0\n");
  // One index record: the post with the wrong attribute word added none.
  EXPECT_EQ(readHostFile("msg/MPTR0001.VYN").size(), msgbase::kIndexRecordSize);
}

TEST_F(MessageCommandsTest, CheckReportsRepairsAndExitsByWhatItFound) {
  writeHostFile("msgtmp", "Ciao\n");
  for (const char* area : {"1", "1"}) run({"post", area, "msgtmp", "Mario", "Luca", "Prova", "0", "0", "0", "0"});
  newOutput();
  EXPECT_EQ(run({"check"}), 0);
  EXPECT_EQ(newOutput(), "No problems found.\n");

  std::string text = readHostFile("msg/MPKT0001.VYN");
  // Cutting 5 bytes off the end damages the last text record, that of message 1, and leaves
  // message 0 and the index as they were.
  writeHostFile("msg/MPKT0001.VYN", text.substr(0, text.size() - 5));
  EXPECT_EQ(run({"CHECK"}), 3);
  const std::string found = newOutput();
  EXPECT_NE(found.find("area 1, message 1: its text record at"), std::string::npos) << found;
  EXPECT_NE(found.find("\"quorvex check --repair\""), std::string::npos) << found;

  EXPECT_EQ(run({"check", "--REPAIR"}), 0);
  const std::string repaired = newOutput();
  EXPECT_NE(repaired.find("Repaired: area 1: message 1 dropped, its text record is missing\n"), std::string::npos)
      << repaired;
  EXPECT_NE(repaired.find("The base is repaired.\n"), std::string::npos) << repaired;
  EXPECT_EQ(run({"check"}), 0);
  EXPECT_EQ(newOutput(), "No problems found.\n");
  EXPECT_EQ(programExitOf([&] { run({"check", "--fix"}); }),
            std::make_pair(1, std::string("usage: quorvex check [--repair]\n")));

  // A post stopped after its text, with a later post indexed after it: its
  // text is indexed again as message 1 and the later post moves to 2.
  const size_t lostAt = readHostFile("msg/MPKT0001.VYN").size() - 2;
  // Both files are kept from before the post of Perso and written back after it, while
  // MPKT0001.VYN keeps the new text: the state of a post stopped between the two. lostAt is 2 less
  // than the length of that file because the next text record begins there.
  const std::string index = readHostFile("msg/MPTR0001.VYN"), journal = readHostFile("msg/DestPtr.Vyn");
  run({"post", "1", "msgtmp", "Mario", "Luca", "Perso", "0", "0", "0", "0"});
  writeHostFile("msg/MPTR0001.VYN", index);
  writeHostFile("msg/DestPtr.Vyn", journal);
  // Posted onto the old index, so Dopo gets number 1, which the repair then gives to Perso, whose
  // text comes first in the file.
  run({"post", "1", "msgtmp", "Mario", "Luca", "Dopo", "0", "0", "0", "0"});
  newOutput();
  EXPECT_EQ(run({"check", "--repair"}), 0);
  const std::string reindexed = newOutput();
  EXPECT_NE(reindexed.find(platform::format("area 1: the text record at %zu has no index record (it becomes message 1)\n", lostAt)),
            std::string::npos) << reindexed;
  EXPECT_NE(reindexed.find(platform::format("Repaired: area 1: the text record at %zu indexed as message 1\n", lostAt)),
            std::string::npos) << reindexed;
  EXPECT_EQ(msgbase::fetchMessage(base, 1, 1).subject, "Perso");
  EXPECT_EQ(msgbase::fetchMessage(base, 1, 2).subject, "Dopo");
}

TEST_F(MessageCommandsTest, CommandsOnAPartOfTheBaseThatAnotherProgramHoldsAreRefusedWithNothingChanged) {
  // Gives delete a message to find, so that the lock is the reason for the refusal.
  msgbase::testing::appendTestMessage(base, 1, {});
  // A second Base plays the other program: its locks shut out the fixture's base within one
  // process.
  msgbase::Base other;
  msgbase::openBase(other, msgbase::kWholeBase);
  base.locks.wait = std::chrono::milliseconds(100);
  struct Case {
    const char* name;
    // Called inside the loop, not while the table is built, so that one lock is held at a time.
    std::function<msgbase::Result<msgbase::BaseLock>()> hold;
    Arguments words;
    const char* busy;
  };
  const std::vector<Case> cases = {
      {"status change", [&] { return msgbase::lockArea(other, 1); }, {"delete", "1", "0"}, "another program is changing area 1"},
      {"post", [&] { return msgbase::lockArea(other, 1); }, {"post", "1", "msgtmp", "Me", "All", "Hi", "0", "0", "0", "0"},
       "another program is changing area 1"},
      {"table command", [&] { return msgbase::lockTables(other); }, {"setorigin", "5", "Another origin"},
       "another program is changing the tables of the base"},
      {"last-read pointer", [&] { return msgbase::lockPointers(other); }, {"setlastread", "0", "1", "0"},
       "another program is changing the last-read pointers and the personal-mail journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msgbase::Result<msgbase::BaseLock> held = c.hold();
    ASSERT_TRUE(held);
    // Taken after the lock, so that whatever taking it leaves in the directory is in both
    // snapshots; held keeps the lock until the end of the turn.
    const auto before = files();
    auto [code, text] = programExitOf([&] { run(c.words); });
    EXPECT_EQ(code, 1);
    EXPECT_NE(text.find(c.busy), std::string::npos) << text;
    EXPECT_NE(text.find("nothing was written"), std::string::npos) << text;
    EXPECT_EQ(files(), before);
  }
}

}  // namespace
}  // namespace quorvex
