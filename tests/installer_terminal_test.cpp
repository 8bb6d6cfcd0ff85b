// The installer on a real terminal, in a scratch copy of the package: an
// Italian and an English run with scripted answers, the files they make
// checked byte for byte, then the reader opened on the new point.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/point_files.h"
#include "platform/testing/scratch_dir.h"
#include "installer_script.h"
#include "tmux_session.h"

namespace vellumor_tests {
namespace {

using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using platform::testing::writeHostFile;

// The whole Binkley.Cfg that the answers must give. Only the names, the banner and the password
// come from Answers; speed, LockBaud, ATDT, address and phone repeat what install() types, so a
// change to the keys there needs the same change here.
std::string mailerConfig(const Answers& a) {
  return "; Configuration file created by SEFRIN\r\n"
         "; Written by the point installer of the vellumor package\r\n"
         "Port 1\r\nBaud 38400\r\nCarrier 80\r\nLockBaud\r\n"
         "Init ATX1V1Q0E0S0=0|\r\nTerminit ATX1V1Q0E1S0=0|\r\nPrefix ATDT\r\n"
         "PreDial `\r\nPreInit |v``^``\r\nStatusLog Point.Log\r\nLogLevel 5\r\nGong\r\nDownloads In\r\n"
         "System " + a.system + "\r\nSysop " + a.stored + "\r\nBanner " + a.banner + "\r\n"
         "Address 2:332/100.7@fidonet\r\nBoss 2:332/100.0@fidonet\r\nBossPhone +39 02 1234567\r\n"
         "BossPwd " + a.password + "\r\n"
         "Version6\r\nNoZones\r\nNetfile In\r\nHold Out\r\nReader Vellumor\r\n"
         "Janusbaud 2400\r\nJanusOK /Rel\r\nJanusOK /Arq/V32\r\nJanusOK /V32\r\nBoxType 2\r\n";
}

// The whole nodelist.dat: two records of 128 bytes, the fixed one first and then the boss's.
std::string nodelistData(const Answers& a) {
  std::string fixed(128, '\0');
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  // Six bytes and the six letters of "Sefrin" make 12, the same count as is replaced, so the
  // record stays at 128.
  fixed.replace(0, 12, std::string("\xff\xff\x06\x00\x00\x00Sefrin", 12));
  std::string boss(128, '\0');
  boss.replace(0, 13, std::string("\x4c\x01\x64\x00\x01\x00My Boss", 13));
  boss.replace(40, 14, "+39 02 1234567");
  boss.replace(80, 9, "Somewhere");
  // The password must have exactly eight characters: "SECRET12" fills 110 to 117. Another length
  // would resize the string and shift the text after it, and the bytes set at 118, 122 and 124
  // would land in the wrong places.
  boss.replace(110, 8, a.password);
  boss[118] = 1;
  boss[122] = char(128);
  boss[124] = 0x10;
  return fixed + boss;
}

void checkPoint(TmuxSession& s, const Answers& a) {
  const std::string screen = s.screen();
  // Only export may fail, while this quorvex cannot write packets, and
  // binkdconfig, for a password with a quote, which binkd cannot take.
  const bool quoted = a.password.find('"') != std::string::npos;
  EXPECT_EQ(screen.find("  binkdconfig: ") != std::string::npos, quoted) << screen;
  const bool failed = quoted || screen.find("  export: ") != std::string::npos;
  EXPECT_NE(screen.find(failed ? "EXIT=1" : "EXIT=0"), std::string::npos) << screen;
  // A run with a failed command ends saying so, and keeps the installer to be run again.
  const std::string end = failed ? (a.italian ? "L'installazione NON e' completa. Per riprovare: ./vellumor-install"
                                              : "The installation is NOT complete. To try again: ./vellumor-install")
                                 : (a.italian ? "Tutto OK - sei pronto per usare il point"
                                              : "All right - now you can run it!");
  EXPECT_NE(screen.find(end + "\nEXIT="), std::string::npos) << screen;
  EXPECT_EQ(std::filesystem::exists("package/vellumor-install"), failed);

  EXPECT_EQ(readHostFile("package/Binkley.Cfg"), mailerConfig(a));
  EXPECT_EQ(readHostFile("package/nodelist.idx"), std::string("\x06\x00\xff\xff\x64\x00\x4c\x01", 8));
  EXPECT_EQ(readHostFile("package/nodelist.dat"), nodelistData(a));
  // The reader's configuration, whose bytes its unit test pins, in the run's language.
  EXPECT_EQ(readHostFile("package/vellumor.cfg"),
            install::readerConfig(a.italian ? install::Language::italian : install::Language::english));
  EXPECT_EQ(readHostFile("package/binkley.lng"), a.italian ? "testi italiani\n" : "english texts\n");
  for (const char* gone : {"binkley.eng", "binkley.ita", "msgtmp"})
    EXPECT_FALSE(std::filesystem::exists(std::string("package/") + gone)) << gone;
  EXPECT_TRUE(std::filesystem::is_directory("package/in"));
  EXPECT_TRUE(std::filesystem::is_directory("package/out"));

  // The answers are stored as typed: the banner as origin 0, the name as user 0.
  EXPECT_EQ(readHostFile("package/msg/Origins.Vyn").substr(0, a.banner.size() + 1), a.banner + '\0');
  EXPECT_NE(readHostFile("package/NodeInfo.Cfg").find(a.stored + '\0'), std::string::npos);
  const std::string log = readHostFile("package/inspoint.log");
  EXPECT_TRUE(log.starts_with("Writing NodeInfo.Cfg...\nCreating MSG\\BaseDesc.Vyn...\n")) << log;
  EXPECT_NE(log.find("Area #5 has new echotag LINUX.ITA\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(a.password), std::string::npos) << log;
  EXPECT_TRUE(readHostFile("package/quorvex.doc").starts_with("QUORVEX - "));
  const std::string binkd = readHostFile("package/binkd.cfg");
  EXPECT_EQ(binkd.empty(), quoted);
  if (!quoted) {
    EXPECT_NE(binkd.find(" " + (a.host.empty() ? "f100.n332.z2.binkp.net:24554" : a.host) + " " + a.password + "\n"),
              std::string::npos)
        << binkd;
  }
  EXPECT_NE(screen.find(a.italian ? "quorvex poll : esporta la posta, chiama il boss ed importa quel che e' arrivato"
                                  : "quorvex poll : exports mail, calls the boss and imports what arrived"),
            std::string::npos)
      << screen;
}

// The reader on the new point shows the two messages of the installation.
void readFirstMessages(const Answers& a) {
  TmuxSession reader("cd package && ./vellumor; echo FINISHED; sleep 60");
  ASSERT_SHOWN(reader, "0: Matrix (or Netmail)");
  reader.sendKeys({"Enter"});
  ASSERT_SHOWN(reader, "installation succesful");
  EXPECT_SHOWN(reader, "Hi, I'm installed also here, at " + a.stored + "'s point!");
  EXPECT_SHOWN(reader, "Point Keeper");
  reader.sendText("n");
  ASSERT_SHOWN(reader, "Areafix");
  // The subject carries the password for the robot, which the screen never shows.
  EXPECT_SHOWN(reader, "******** -l");
  EXPECT_SHOWN(reader, "LINUX.ITA");
  EXPECT_EQ(reader.screen().find(a.password), std::string::npos) << reader.screen();
  reader.sendText("s");
  EXPECT_SHOWN(reader, "FINISHED");
}

class InstallerTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    unpackPackage();
  }
  // A fatal failure inside install() returns only from install(). ASSERT_NO_FATAL_FAILURE ends
  // this function as well, so that a half-finished point is neither compared nor opened. The inner
  // block closes the installer's session before the reader starts its own.
  void runAndCheck(const Answers& a) {
    {
      TmuxSession session("cd package && ./vellumor-install; echo EXIT=$?; sleep 60");
      ASSERT_NO_FATAL_FAILURE(install(session, a));
      checkPoint(session, a);
    }
    readFirstMessages(a);
  }
  ScratchDir dir;
};

// Each step's progress line shows when it is written, while the set-up
// commands run: here each takes a moment, as on a slow disk.
TEST_F(InstallerTerminal, ProgressLinesShowWhileTheCommandsRun) {
  std::filesystem::rename("package/quorvex", "package/quorvex.real");
  writeHostFile("package/quorvex", "#!/bin/sh\nsleep 0.2\nexec \"$(dirname \"$0\")/quorvex.real\" \"$@\"\n");
  std::filesystem::permissions("package/quorvex", std::filesystem::perms::owner_all);
  const Answers a{false, "mario rossi", "Mario Rossi", "Mario's banner", "Mario's point", "SECRET12"};

  TmuxSession session("cd package && ./vellumor-install; echo EXIT=$?; sleep 60");
  ASSERT_NO_FATAL_FAILURE(answerQuestions(session, a));
  // The area list is gone at once: the subdirectories and the first steps show.
  ASSERT_SHOWN(session, "Message Base...");
  for (const char* shown : {"I created these subdirectories:", "Generating configuration files", "Binkley.Cfg..."})
    EXPECT_NE(session.screen().find(shown), std::string::npos) << shown << "\n" << session.screen();
  EXPECT_SHOWN(session, "Area#0");
  EXPECT_SHOWN(session, "Area#5");
  ASSERT_SHOWN(session, "you'll have to press F1.");
  session.sendText(" ");
  EXPECT_SHOWN(session, "I'm sending a message to my creator, to test all...");
  ASSERT_SHOWN(session, "EXIT=0");
  EXPECT_NE(session.screen().find("All right - now you can run it!"), std::string::npos) << session.screen();
}

// The password has eight characters, among them a double quote. This run therefore takes the
// branch where binkdconfig complains, the exit code is 1 and binkd.cfg is empty.
TEST_F(InstallerTerminal, AnItalianPoint) {
  runAndCheck({true, "giulia ferri", "Giulia Ferri", "Da \"casa\" mia: $HOME `uname` ;-)", "Il point di Giulia",
               "p$`\"'x;9"});
}

// No quote in the password, so binkd.cfg must be written and name the proposed host. The $(id) and
// `date` must reach the files as plain text, not as the output of a command.
TEST_F(InstallerTerminal, AnEnglishPoint) {
  runAndCheck({false, "mario rossi", "Mario Rossi", "It's \"$PATH\" and `date`; & so on", "Mario's $(id) point",
               "SECRET12"});
}

}  // namespace
}  // namespace vellumor_tests
