/*
 * Runs the start-up pass and whole runs against a configuration file written by the test, and
 * checks which area, user and message come out. The file has to be written before the pass, which
 * reads it unless a setup has been done. As the session lives through a whole test, a test that
 * starts afresh clears its state first.
 */
#include "reader/spine/startup.h"

#include <gtest/gtest.h>

#include "platform/program_exit.h"
#include "reader/spine/main_loop.h"
#include "reader/testing/spine_test_fixture.h"

namespace reader {
namespace {

using testing::AreaChoice;
using Args = std::vector<std::string>;

class StartupTest : public testing::SpineTest {
 protected:
  // Stores the default configuration with these four settings changed, in the encoded form that
  // the pass reads. A -1 means no initial area or no initial user.
  void writeConfig(int16_t initialArea, int8_t initialUser, uint8_t language = 0, uint8_t tearlineStyle = 1) {
    ReaderConfig config = defaultReaderConfig();
    config.initialArea = initialArea;
    config.initialUser = initialUser;
    config.language = language;
    config.tearlineStyle = tearlineStyle;
    const ReaderConfigBytes bytes = encodeReaderConfig(config);
    platform::testing::writeHostFile("Vellumor.Cfg", std::string(bytes.begin(), bytes.end()));
  }
  StartOutcome start(const Args& arguments) { return startUp(session, screens, arguments, true); }
};

TEST_F(StartupTest, CommandLineAndConfigurationChooseAreaAndUser) {
  addMessages(1, 3);
  addMessages(3, 3);
  writeLastRead();
  // Different pointers for the two pairs of user and area, 2 and 1, so that the message reached
  // also shows which user was applied.
  setLastReadEntry(1, 3, 2);
  setLastReadEntry(0, 1, 1);
  struct Case {
    const char* name;
    Args arguments;
    int16_t initialArea;
    int8_t initialUser;
    int chosenInList;  // -1: Esc
    StartOutcome outcome;
    int16_t area, user;
    bool userKnown;
    int16_t message;
    std::vector<AreaChoice> choices;
  } cases[] = {
      {"area and user named", {"3", "/U=1"}, -1, 0, -1, StartOutcome::read, 3, 1, true, 2, {}},
      {"the configured user", {"/M=1"}, -1, 0, -1, StartOutcome::read, 1, 0, true, 1, {}},
      {"no user, no pointer", {"/M=1"}, -1, -1, -1, StartOutcome::read, 1, 0, false, 0, {}},
      {"the configured area", {}, 3, 1, -1, StartOutcome::read, 3, 1, true, 2, {}},
      {"chosen from the top", {}, -1, 0, 1, StartOutcome::read, 1, 0, true, 1, {{true, true, 0}}},
      {"Esc in the first selection", {}, -1, 0, -1, StartOutcome::leave, -1, 0, false, 0, {{true, true, 0}}},
      {"a bad argument", {"3", "/X"}, -1, 0, -1, StartOutcome::usage, -1, 0, false, 0, {}},
  };
  for (const Case& c : cases) {
    // Without this the area of the case before would still be current and would win over the
    // configured area and the selection.
    session.state = {};
    choices.clear();
    areaToChoose = c.chosenInList;
    writeConfig(c.initialArea, c.initialUser);
    EXPECT_EQ(start(c.arguments), c.outcome) << c.name;
    EXPECT_EQ(choices, c.choices) << c.name;
    // After leave or usage no area has been entered, so the remaining columns do not apply.
    if (c.outcome != StartOutcome::read) continue;
    EXPECT_EQ(session.state.currentArea, c.area) << c.name;
    EXPECT_EQ(session.state.currentUser, c.user) << c.name;
    EXPECT_EQ(session.state.userKnown, c.userKnown) << c.name;
    EXPECT_EQ(session.state.currentMessage, c.message) << c.name;
    EXPECT_EQ(session.state.messageCount, 3) << c.name;
  }
  EXPECT_TRUE(session.configFile.isOpen() == false);  // closed after the usage text
}

TEST_F(StartupTest, SwitchCRunsTheSetupOnceAndThePassAgain) {
  addMessages(3, 2);
  writeConfig(-1, 0);
  // The setup leaves its settings in force even where the file is gone: the
  // pass after it must not ask the first-run questions again.
  duringSetup = [](Session& s) {
    s.config.language = 1;
    s.config.initialArea = 3;
    platform::removeFile("Vellumor.Cfg");
  };
  // Two /C in one command line, in either case, still make one setup. The area 3 then comes from
  // the initial area that the setup set, as the arguments name none.
  EXPECT_EQ(start({"/C", "/c"}), StartOutcome::read);
  EXPECT_EQ(setups, 1);
  EXPECT_TRUE(session.state.setupDone);
  EXPECT_EQ(session.config.language, 1);
  EXPECT_EQ(session.state.currentArea, 3);
  EXPECT_TRUE(screen.backend.scriptEnded());
  EXPECT_TRUE(choices.empty());

  // A later pass leaves /C alone.
  EXPECT_EQ(start({"/C", "3"}), StartOutcome::read);
  EXPECT_EQ(setups, 1);
}

TEST_F(StartupTest, UsageTextAndExitCode) {
  writeConfig(1, 0);
  // /M= without a number is a wrong argument. The output is compared as a whole, so a farewell
  // after the usage text would fail the test.
  EXPECT_EQ(runReader(session, screens, Args{"/M="}, true), 1);
  EXPECT_EQ(out.text(),
            "usage: VELLUMOR [[/M=]message_area#] [/U=user#] [/C]\n"
            "/M=nn: selects message area\n"
            "/U=nn: selects user\n"
            "/C: enters setup\n");
  EXPECT_EQ(screen.backend.bellCount(), 1);
  EXPECT_TRUE(viewed.empty());
}

TEST_F(StartupTest, AnAreaThatIsNotDefinedEndsTheRun) {
  // -3 lies below the table, and 40000 does not fit an int16_t, so it must be refused before it is
  // narrowed. The language of a case decides the text.
  for (auto [argument, language, text] :
       {std::tuple{"5", 0, "Selected area does not exist!\a\n"}, {"64", 0, "Selected area does not exist!\a\n"},
        {"/M=-3", 0, "Selected area does not exist!\a\n"}, {"40000", 1, "L'area selezionata non esiste\a\n"}}) {
    writeConfig(-1, 0, uint8_t(language));
    try {
      start({argument});
      // Reached only when start returns, which an undefined area must prevent by ending the
      // program.
      ADD_FAILURE() << argument;
    } catch (const platform::ProgramExit& exit) {
      EXPECT_EQ(exit.exitCode(), 1) << argument;
      EXPECT_EQ(exit.errorText(), text) << argument;
    }
  }
}

TEST_F(StartupTest, TearlineStyleZeroNamesTheReader) {
  writeConfig(1, 0, 0, 0);
  start({});
  EXPECT_EQ(base.node.tearline.str(), "& Vellumor 1.05");
  // A text of its own, so that the pass with style 1 is seen to leave the tearline alone and not
  // to write the reader's name again.
  base.node.tearline.assign("and nothing else");
  writeConfig(1, 0, 0, 1);
  start({});
  EXPECT_EQ(base.node.tearline.str(), "and nothing else");
}

TEST_F(StartupTest, AWholeRunEndsWithTheFarewell) {
  addMessages(2, 2);
  writeLastRead();
  writeConfig(-1, 0, 1);
  codes = {'N', 'S'};
  EXPECT_EQ(runReader(session, screens, Args{"2"}, true), 0);
  // The zeroed pointer opens area 2 at message 0, 'N' moves to 1, and 'S' stores that 1 as the new
  // pointer.
  EXPECT_EQ(viewed, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}}));
  EXPECT_EQ(lastReadEntry(0, 2), 1);
  EXPECT_EQ(out.text(), "Grazie per avere usato Vellumor\n");
  EXPECT_FALSE(base.areas.file.isOpen());
  EXPECT_FALSE(session.configFile.isOpen());

  // Leaving the first area selection says goodbye as well.
  session.state = {};
  writeConfig(-1, 0, 0);
  EXPECT_EQ(runReader(session, screens, Args{}, false), 0);
  EXPECT_NE(out.text().find("Thank You for using Vellumor\n"), std::string::npos);
}

}  // namespace
}  // namespace reader
