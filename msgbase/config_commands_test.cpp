/*
 * Runs the configuration commands against a sample base and compares the in-memory record, the
 * saved NodeInfo.Cfg and the printed text with what is expected. Accepted values are read back
 * from the file through saved(), while refusals are caught by refusalOf as an exit code with its
 * message. Two tests call setDirectory and setFileName on a field of their own, apart from the
 * record. Tables of cases cover the limits, mostly with one value that just fits and one that is a
 * character too long.
 */
#include "msgbase/config_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "msgbase/argument_checks.h"
#include "msgbase/base.h"
#include "msgbase/testing/refusal.h"
#include "msgbase/testing/test_base.h"

namespace msgbase {
namespace {

using platform::testing::makeHostDir;
using platform::testing::readHostFile;
using testing::Refusal;
using testing::refusalOf;

class ConfigCommandsTest : public testing::SampleBaseTest {
 protected:
  // Decodes the file instead of looking at base.node, so a command that changed memory without
  // saving would show up here.
  NodeConfig saved() {
    std::string bytes = readHostFile("NodeInfo.Cfg");
    EXPECT_EQ(bytes.size(), kNodeConfigSize);
    NodeConfig node;
    decodeNodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), node);
    return node;
  }
};

TEST_F(ConfigCommandsTest, DirectoriesAreStoredTheDosWay) {
  makeHostDir("in");
  // With the added backslash 62 characters make 63, the most a field takes. The cases below add
  // one more character, or a typed backslash, to reach both sides of that limit.
  std::string long62(62, 'd');
  struct Case {
    std::string argument;
    std::string stored;  // empty with a refusal
    bool warned;
    std::optional<Refusal> refusal;
  } cases[] = {
      {"in", "IN\\", false, std::nullopt},
      {"MSG\\", "MSG\\", false, std::nullopt},
      {"msg/", "MSG\\", false, std::nullopt},
      {"missing", "MISSING\\", true, std::nullopt},
      {"in/sub", "IN\\SUB\\", true, std::nullopt},
      {"C:", "C:\\", false, std::nullopt},  // a bare drive counts as existing
      {"c:\\", "C:\\", false, std::nullopt},
      {"m", "M\\", true, std::nullopt},  // short names are directories, not drives
      {"db/", "DB\\", true, std::nullopt},
      {"\\", "\\", false, std::nullopt},
      {"", "", false, std::nullopt},
      {long62, upperCase(long62) + "\\", true, std::nullopt},
      {long62 + "\\", upperCase(long62) + "\\", true, std::nullopt},
      {long62 + "d", "", false, Refusal{2, "Directory name \"" + long62 + "d\" is too long!\n\a"}},
      {long62 + "d\\", "", false, Refusal{2, "Directory name \"" + long62 + "d\\\" is too long!\n\a"}},
      {"*.*", "", false, Refusal{2, "Wildcards not accepted\n\a"}},
      {"in?", "", false, Refusal{2, "Wildcards not accepted\n\a"}},
  };
  for (const Case& c : cases) {
    // A new stream for each case, so a warning is compared with its own case and not with those
    // before it.
    testing::CapturedStream warnings;
    base.err = warnings.stream();
    DirectoryField field;
    // A known old value shows that a refusal leaves the field alone, and that an empty argument
    // really clears it.
    field.assign("OLD\\");
    EXPECT_EQ(refusalOf([&] { setDirectory(base, c.argument, field); }), c.refusal) << c.argument;
    EXPECT_EQ(field.str(), c.refusal ? "OLD\\" : c.stored) << c.argument;
    // The warning repeats the argument as typed, not in its stored form.
    EXPECT_EQ(warnings.text(),
              c.warned ? "Warning: directory " + c.argument + " does not exist; please create it.\n" : "")
        << c.argument;
  }
}

TEST_F(ConfigCommandsTest, FileNamesAreStoredInUpperCase) {
  // The field is outside base.node and setFileName saves nothing, which is why the output stays
  // empty until the warning for the missing file.
  DirectoryField field;
  setFileName(base, "nodeinfo.cfg", field);
  EXPECT_EQ(field.str(), "NODEINFO.CFG");
  EXPECT_EQ(out.text(), "");
  setFileName(base, "msg/receipt.txt", field);
  EXPECT_EQ(field.str(), "MSG/RECEIPT.TXT");
  EXPECT_EQ(out.text(), "Warning: file msg/receipt.txt does not exist, create it!\n");
  std::string long64(64, 'f');
  EXPECT_EQ(refusalOf([&] { setFileName(base, long64, field); }),
            (Refusal{2, "File name \"" + long64 + "\" is too long!\n\a"}));
  // The refused name has not replaced the one stored before it.
  EXPECT_EQ(field.str(), "MSG/RECEIPT.TXT");
}

// The commands work on one record in turn, and the file is read once after them, so a later
// command must not disturb what an earlier one set.
TEST_F(ConfigCommandsTest, EachOperationSavesTheRecord) {
  setAka(base, 3, {2, 332, 100, 8}, "fidonet");
  setUser(base, 1, "Anna Verdi");
  setUser(base, 0, "null");
  setFakeNet(base, -5);
  setInboundDir(base, "in");
  // "frontdoor" alone would give packing 0; "pack-matrix" then raises it to 1, as checked below.
  setAttaches(base, "msg", "frontdoor", "pack-matrix");
  setPacker(base, "pkzip.exe", "-a -ex");
  setAuxProgram(base, "arj.com", "");
  // Nineteen characters here and 34 for the ghostwriter are the longest accepted;
  // RefusalsSaveNothing tries one more of each.
  setTearline(base, std::string(19, 't'));
  setGhostwriter(base, std::string(34, 'g'));
  setLogFile(base, "point.log");
  setLogLevel(base, -1);
  setLogStyle(base, 0);
  // Set by hand so that the gateway command has a ghostwriter bit to drop.
  base.node.gatewayFlags = kGatewayDefined | kGhostwriterForInternet;
  setUucpGateway(base, {2, 332, 1}, {2, 332, 2});
  setReceiptFile(base, "nodeinfo.cfg");
  setMsgid4d(base, false);
  setReplyKludge(base, false);
  setRemove4dInfo(base, true);
  // The requests bit is set here and cleared again by "keeprequests", while the answers bit set in
  // between has to survive.
  setRemoveRobotMail(base, "killrequests", true);
  setRemoveRobotMail(base, "killanswers", true);
  setRemoveRobotMail(base, "keeprequests", false);

  NodeConfig node = saved();
  // Compares the whole record, so a field that is lost or altered on its way through the file
  // fails even without a check of its own below.
  EXPECT_EQ(node, base.node);
  EXPECT_EQ(node.akas[3].address, (NetAddress{2, 332, 100, 8}));
  EXPECT_EQ(node.akas[3].domain.str(), "fidonet");
  EXPECT_EQ(node.users[1].str(), "Anna Verdi");
  EXPECT_TRUE(node.users[0].empty());
  EXPECT_EQ(node.fakeNet, -5);
  EXPECT_EQ(node.inboundDir.str(), "IN\\");
  EXPECT_EQ(node.attachDir.str(), "MSG\\");
  EXPECT_EQ(node.attachMailer, 1);
  EXPECT_EQ(node.attachPacking, 1);
  EXPECT_EQ(node.packerProgram.str(), "PKZIP.EXE");
  EXPECT_EQ(node.packerArgs.str(), "-a -ex");
  EXPECT_EQ(node.auxProgram.str(), "ARJ.COM");
  EXPECT_EQ(node.logLevel, -1);
  EXPECT_EQ(node.logStyle, 0);
  EXPECT_EQ(node.gatewayFlags, kGatewayDefined);  // no more ghostwriter for Internet mail
  EXPECT_EQ(node.gatewayIn, (GatewayAddress{2, 332, 2}));
  EXPECT_EQ(node.receiptFile.str(), "NODEINFO.CFG");
  // setReplyKludge(false) sets its bit because the flag means "no kludge", while setMsgid4d(false)
  // leaves its own clear.
  EXPECT_EQ(node.removeFlags, kNoReplyKludge | kRemove4dInfo | kRemoveRobotAnswers);
  // Four lines of 24 characters and the fakenet line of 18 make 114. They cover setAka, two calls
  // of setUser and setFakeNet, whose own message comes before that of the save.
  EXPECT_EQ(out.text().substr(0, 114),
            "Writing NodeInfo.Cfg...\nWriting NodeInfo.Cfg...\nWriting NodeInfo.Cfg...\nFakenet set to -5\n"
            "Writing NodeInfo.Cfg...\n");

  // Mixed case, after a real name was stored, shows that the word empties the field and that the
  // result is saved.
  setReceiptFile(base, "Null");
  setMsgid4d(base, true);
  EXPECT_TRUE(saved().receiptFile.empty());
  EXPECT_EQ(saved().removeFlags & kMsgid4d, kMsgid4d);
}

// The rows pair a mailer letter with no packing word, an overriding one and an empty one.
// "TrapDoor" with "dynamic" ends with packing 0 and "FD" with "pack" ends with 1, each the
// opposite of what the mailer alone gives.
TEST_F(ConfigCommandsTest, TheAttachMailerAndPackingGoByTheirFirstLetters) {
  struct Case {
    const char* mailer;
    std::optional<std::string_view> packing;
    uint8_t attachMailer, attachPacking;
  } cases[] = {
      {"bt", std::nullopt, 2, 1}, {"TrapDoor", "dynamic", 2, 0}, {"d'bridge", std::nullopt, 1, 0},
      {"FD", "pack", 1, 1},       {"pointer", std::nullopt, 0, 1}, {"pointer", "", 0, 1},
  };
  for (const Case& c : cases) {
    setAttaches(base, ".", c.mailer, c.packing);
    EXPECT_EQ(base.node.attachMailer, c.attachMailer) << c.mailer;
    EXPECT_EQ(base.node.attachPacking, c.attachPacking) << c.mailer;
  }
  // The directory alone keeps the convention.
  setAttaches(base, "files", std::nullopt, std::nullopt);
  EXPECT_EQ(saved().attachDir.str(), "FILES\\");
  // The 0 here and the 1 below come from the last row of the table, "pointer", so changing that
  // row changes what is expected here.
  EXPECT_EQ(saved().attachMailer, 0);
  EXPECT_EQ(saved().attachPacking, 1);
}

// Each case breaks one rule, and the file has to stay byte for byte the same after it.
TEST_F(ConfigCommandsTest, RefusalsSaveNothing) {
  std::string before = readHostFile("NodeInfo.Cfg");
  // One character over the limit of 34 that user names and the ghostwriter share.
  std::string name35(35, 'n');
  std::string packerText = "Name too long to be an executable program: complete path is not needed\a\n";
  struct Case {
    const char* what;
    // Held as a function so that the command runs inside refusalOf and not while the table is
    // built. The expected texts with exit code 1 that come from fatalError end in "\a\n", which
    // the commands do not pass themselves.
    std::function<void()> operation;
    Refusal refusal;
  } cases[] = {
      {"aka 10", [&] { setAka(base, 10, {}, ""); }, {2, "Not a valid aka number (you can have only 10 akas)\a\n"}},
      {"aka -1", [&] { setAka(base, -1, {}, ""); }, {2, "Not a valid aka number (you can have only 10 akas)\a\n"}},
      {"domain", [&] { setAka(base, 0, {}, std::string(20, 'x')); },
       {2, "\"" + std::string(20, 'x') + "\" is too long to be a domain (at most 19 characters)\a\n"}},
      {"user 8", [&] { setUser(base, 8, "x"); }, {1, "8 is not valid as user number\a\n"}},
      {"user name", [&] { setUser(base, 1, name35); }, {1, "\"" + name35 + "\" is too long to be an user name\a\n"}},
      {"mailer", [&] { setAttaches(base, ".", "xenia", std::nullopt); }, {1, "Unknown mailer!\a\n"}},
      {"packing", [&] { setAttaches(base, ".", "bt", "zip"); },
       {1, "Sorry, byt I understand only PACK-MATRIX and DYNAMIC-PACKING methods\a\n"}},
      {"attach dir", [&] { setAttaches(base, "*", "bt", std::nullopt); }, {2, "Wildcards not accepted\n\a"}},
      {"packer name", [&] { setPacker(base, "pkzip204g.exe", ""); }, {2, packerText}},
      {"packer args", [&] { setPacker(base, "pkzip.exe", std::string(40, 'a')); }, {2, "Too many parameters\a\n"}},
      {"packer ext", [&] { setPacker(base, "pkzip", ""); }, {2, "You must specify .EXE or .COM extension\n"}},
      {"aux ext", [&] { setAuxProgram(base, "gus.bat", ""); }, {2, "You must specify .EXE or .COM extension\n"}},
      {"tearline", [&] { setTearline(base, std::string(20, 't')); }, {1, "Tearline Too long\a\n"}},
      {"ghostwriter", [&] { setGhostwriter(base, name35); },
       {1,
        "This name is too long to be a Ghostwriter's name.\a\n"
        "The GhostWriter is not an Ent, nor it comes from Gaia.\n"}},
      {"log file", [&] { setLogFile(base, std::string(64, 'l')); },
       {2, "pathname too long to be the logfile name\a\n"}},
      {"receipt", [&] { setReceiptFile(base, std::string(64, 'r')); },
       {2, "File name \"" + std::string(64, 'r') + "\" is too long!\n\a"}},
      {"move base", [&] { moveBase(base, "a*"); }, {2, "Wildcards not accepted\n\a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusalOf(c.operation), c.refusal) << c.what;
    EXPECT_EQ(readHostFile("NodeInfo.Cfg"), before) << c.what;
  }
  // Checked once for all the cases: no save was announced, and the refused moveBase did not print
  // its reminder.
  EXPECT_EQ(out.text(), "");
}

TEST_F(ConfigCommandsTest, MovingTheBaseRemindsToMoveTheFiles) {
  moveBase(base, "newbase");
  // The old directory appears in its stored form and the new one as typed. A warning about a
  // missing directory goes to base.err and so is not part of this text.
  EXPECT_EQ(out.text(), "Make sure that all files in MSG\\ have been moved in newbase\nWriting NodeInfo.Cfg...\n");
  EXPECT_EQ(saved().baseDir.str(), "NEWBASE\\");
}

}  // namespace
}  // namespace msgbase
