// Areafix requests from the command line: the netmail to the boss's robot,
// the areas made here for what is asked, and the request as the boss stores it.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/testing/child_run.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/area_table.h"
#include "msgbase/message_fetch.h"
#include "msgbase/testing/program_exit_of.h"
#include "quorvex/command.h"
#include "quorvex/command_line_fixture.h"

namespace quorvex {
namespace {

using platform::testing::readHostFile;
namespace fs = std::filesystem;

// Runs command lines against a point that has a boss, in place of the sample base of
// CommandLineTest. The helpers open a Base of their own and read from disk, so they see what a
// finished command has stored and not what it held in memory.
class AreafixTest : public testing::CommandLineTest {
 protected:
  // Overrides the base class without calling it, so the sample base is never written. The tables
  // are closed here because each run() opens the base afresh.
  void SetUp() override {
    msgbase::Base base;
    exchange::testing::makePoint(base);
    msgbase::closeAreaTable(base);
  }
  // Returns the messages of area 0, where the requests are stored, in their stored order.
  std::vector<msgbase::FetchedMessage> netmail() {
    msgbase::Base base;
    msgbase::openBase(base, msgbase::kWholeBase);
    std::vector<msgbase::FetchedMessage> messages;
    for (size_t n = 0; n < exchange::testing::storedMessages(base, 0).size(); ++n)
      messages.push_back(msgbase::fetchMessage(base, 0, int(n)));
    msgbase::closeAreaTable(base);
    return messages;
  }
  msgbase::AreaRecord area(int n) {
    msgbase::Base base;
    msgbase::openBase(base, msgbase::kWholeBase);
    msgbase::AreaRecord r = msgbase::areaRecord(base, n);
    msgbase::closeAreaTable(base);
    return r;
  }
};

TEST_F(AreafixTest, RequestsGoAsOneNetmailToTheBossAndAreasAreMadeForNewTags) {
  // Six words go into one netmail in the order typed. The tag +it.chat already has an area, in
  // another case perhaps, so it is requested but makes none.
  ASSERT_EQ(run({"areafix", "+New.Area", "-LINUX.ITA", "+it.chat", "%LIST", "%QUERY", "%HELP"}), 0) << err.text();
  ASSERT_EQ(run({"setareafixpass", "0", "Fix-it"}), 0);
  // NEW.AREA differs only in case from the tag of the first request, which has its area by now;
  // OTHER is the only new one.
  ASSERT_EQ(run({"areafix", "+NEW.AREA", "+OTHER"}), 0) << err.text();

  const auto messages = netmail();
  ASSERT_EQ(messages.size(), 2u);
  // The first request was posted before setareafixpass and the second after it, so the two
  // subjects show that the changed password takes effect.
  const std::string subjects[] = {"SeCrEt99x", "Fix-it"};
  const std::string bodies[] = {"+New.Area\r-LINUX.ITA\r+it.chat\r%LIST\r%QUERY\r%HELP\r", "+NEW.AREA\r+OTHER\r"};
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].toName, "Areafix");
    EXPECT_EQ(messages[i].fromName, "Mario Rossi");
    EXPECT_EQ(messages[i].subject, subjects[i]);
    EXPECT_EQ(messages[i].toAddress.address, exchange::testing::kBoss);
    // Whatever stands ahead of the request lines is left open. The leading \r makes sure that they
    // begin on a line of their own, and ends_with that nothing follows them.
    EXPECT_TRUE(messages[i].text.ends_with("\r" + bodies[i])) << messages[i].text;
  }

  // One area for each new tag, whatever its case; none for a tag an area has.
  const struct {
    // Slot 5 is the first empty one of this point. The description keeps the case typed in the
    // request, while the tag is stored in upper case.
    int number;
    const char* description;
    const char* tag;
  } made[] = {{5, "New.Area", "NEW.AREA"}, {6, "OTHER", "OTHER"}};
  for (const auto& m : made) {
    const msgbase::AreaRecord r = area(m.number);
    EXPECT_EQ(r.description.str(), m.description);
    EXPECT_EQ(r.tag.str(), m.tag);
    EXPECT_TRUE(r.isEchomail());
    EXPECT_TRUE(r.friendLinked(0));
    // Friend 0 is the boss; a new area must not be exported to any of the other 255 friends.
    for (int j = 1; j < 256; ++j) EXPECT_FALSE(r.friendLinked(j)) << j;
  }
  // A third area would have landed here, had the repeated NEW.AREA or the existing it.chat made
  // one.
  EXPECT_TRUE(area(7).description.empty());
  EXPECT_NE(out.text().find("Area #5 made for NEW.AREA, exported to 2:332/100\n"), std::string::npos) << out.text();
  // The password belongs in the subject of the netmail and must not show up in the output, the
  // error output or the log. The shorter search word also finds a form cut off at the end.
  for (const std::string& said : {out.text(), err.text(), readHostFile("point.log")}) {
    EXPECT_EQ(said.find("Fix-it"), std::string::npos) << said;
    EXPECT_EQ(said.find("SeCrEt99"), std::string::npos) << said;
  }
}

TEST_F(AreafixTest, AWordThatIsNoRequestStoresNothing) {
  // Each bad word follows a good %LIST, so the test shows that one refusal drops the whole
  // request. The last word holds a \r, which would split it into two request lines in the message.
  for (const char* word : {"+", "+#NETMAIL", "-TWO WORDS", "%LI ST", "%", "+TAG\rEVIL"}) {
    EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"areafix", "%LIST", word}); }).first, 1) << word;
  }
  // A word without a leading +, - or % is no request either.
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"areafix", "%LIST", "PLAIN"}); }).first, 1);
  EXPECT_TRUE(netmail().empty());
  EXPECT_TRUE(area(5).description.empty());
}

TEST_F(AreafixTest, WithAutocreateTheImportMakesTheAreaOfTheBosssEchomailAndSaysSo) {
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"setautocreate", "maybe"}); }).first, 1);
  // The setting is read without regard to case, and it has to be on before the import meets a tag
  // that no area has.
  ASSERT_EQ(run({"setautocreate", "ON"}), 0);
  platform::testing::writeHostFile("in/00000001.pkt", exchange::testing::packetBytes(
                                                          {exchange::testing::echomailFrom("NEW.ECHO", "Ciao\r")}));
  EXPECT_EQ(run({"import"}), 0) << err.text();
  EXPECT_NE(out.text().find("messages in 1, dupes 0, bad 0, packets 1, aside 0; area 5 made for NEW.ECHO\n"),
            std::string::npos)
      << out.text();
  EXPECT_EQ(area(5).tag.str(), "NEW.ECHO");
}

TEST_F(AreafixTest, TheBossStoresTheRequestInItsNetmailArea) {
  if (!fs::exists("/usr/bin/crashmail")) GTEST_SKIP() << "crashmail is not installed (scripts/deps.sh installs it)";
  const std::string boss = fs::absolute("boss").string();
  exchange::testing::makeCrashmailSystem(boss, "2:332/100.0", "2:332/100.7", "", "SeCrEt99");
  ASSERT_EQ(run({"setareafixpass", "0", "Fix-it"}), 0);
  ASSERT_EQ(run({"areafix", "+NEW.AREA", "%LIST"}), 0) << err.text();
  ASSERT_EQ(run({"export"}), 0) << err.text();
  // The packet is named after the boss's address in hexadecimal: net 332 is 014c and node 100 is
  // 0064. The copy gets a .pkt name in the boss's inbound directory, where TOSS picks it up.
  fs::copy_file("out/014c0064.out", boss + "/in/0badcafe.pkt");
  ASSERT_EQ(exchange::testing::runIn(boss, {"/usr/bin/crashmail", "SETTINGS", boss + "/prefs", "TOSS"},
                                     boss + "/run.log").exitCode,
            0);
  std::vector<std::string> stored;
  for (const auto& e : fs::directory_iterator(boss + "/msg/net"))
    if (e.path().extension() == ".msg" && e.path().filename() != "1.msg") stored.push_back(readHostFile(e.path().string()));
  ASSERT_EQ(stored.size(), 1u) << readHostFile(boss + "/crashmail.log");
  const std::string& msg = stored[0];
  // A stored .msg file begins with a fixed header of 190 bytes: the sender's name in 36 bytes, the
  // addressee's from 36, the subject from 72. Names and subject end at a NUL, where the conversion
  // from c_str() stops.
  EXPECT_EQ(std::string(msg.c_str() + 36), "Areafix");
  EXPECT_EQ(std::string(msg.c_str() + 72), "Fix-it");
  EXPECT_NE(std::string(msg.c_str() + 190).find("\r+NEW.AREA\r%LIST\r"), std::string::npos) << msg.substr(190);
}

}  // namespace
}  // namespace quorvex
