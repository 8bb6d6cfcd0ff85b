/*
 * Checks the command loop on a message base kept in files: each test fills areas, puts the reader
 * on a message, then calls performCommand() or runMainLoop() and looks at the session, the stored
 * pointers and the screen. The fixture records the calls made to the screens, and some tests put
 * their own functions in place of a screen. Typed keys are queued with play() before the command
 * that reads them. The later tests change the same files through a second open base while the
 * viewer waits, and so check that a command still finds the message that was shown.
 */
#include "reader/spine/main_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "msgbase/area_table.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/purge.h"
#include "reader/testing/spine_test_fixture.h"

namespace reader {
namespace {

using testing::AreaChoice;
using testing::keys;
using testing::play;
using testing::Script;

// Adds nothing to the fixture; it names the suite and is the base of RenumberedAreaTest below.
class MainLoopTest : public testing::SpineTest {};

TEST_F(MainLoopTest, MovesWithinTheArea) {
  // Five messages make 0 to 4 the valid numbers, so 5, the count itself, is the first number "go
  // to" must refuse.
  addMessages(1, 5);
  struct Case {
    const char* name;
    int code;
    int16_t from;
    Script typed;
    // A link of 0 means no link. The links 9 and 5 point beyond message 4 and must beep and leave
    // the reader where it is.
    int16_t replyTo, nextReply;
    int16_t expected;
    bool beeps;
  } cases[] = {
      {"next", 'N', 2, {}, 0, 0, 3, false},
      {"previous", 'P', 2, {}, 0, 0, 1, false},
      {"previous at the first", 'P', 0, {}, 0, 0, 0, true},
      {"first", '<', 3, {}, 0, 0, 0, false},
      {"last", '>', 1, {}, 0, 0, 4, false},
      {"next reply", '+', 1, {}, 0, 3, 3, false},
      {"no next reply", '+', 1, {}, 0, 0, 1, true},
      {"next reply purged away", '+', 1, {}, 0, 9, 1, true},
      {"reply to", '-', 3, {}, 1, 0, 1, false},
      {"reply to beyond the area", '-', 3, {}, 5, 0, 3, true},
      {"go to a number", 'G', 0, keys("3\r"), 0, 0, 3, false},
      {"go to the count", 'G', 1, keys("5\r"), 0, 0, 1, true},
      {"go to a negative number", 'G', 1, keys("-2\r"), 0, 0, 1, true},
      {"go to, cancelled", 'G', 1, keys("3\x1b"), 0, 0, 1, false},
      {"an unknown code", 'B', 2, {}, 0, 0, 2, true},
      {"nothing", 0, 2, {}, 0, 0, 2, false},
  };
  for (const Case& c : cases) {
    readArea(1, c.from);
    // The links are set by hand because followLink() is handed them from currentIndex; none has to
    // be stored in the base.
    session.state.currentIndex = {};
    session.state.currentIndex.replyTo = c.replyTo;
    session.state.currentIndex.nextReply = c.nextReply;
    play(screen.backend, c.typed);
    // The bell count runs on through the whole test, so each case compares it with its value just
    // before the command.
    const int bells = screen.backend.bellCount();
    performCommand(session, screens, commandOf(c.code));
    EXPECT_EQ(session.state.currentMessage, c.expected) << c.name;
    EXPECT_EQ(screen.backend.bellCount() > bells, c.beeps) << c.name;
    // Keys left over would mean the command stopped reading too early, for instance a number
    // prompt that never took its Enter.
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    EXPECT_EQ(session.state.currentArea, 1) << c.name;
  }
  EXPECT_TRUE(screenShows("Please insert message number: "));
}

TEST_F(MainLoopTest, SetupRunsTheStartUpPassAgain) {
  addMessages(1, 5);
  addMessages(3, 2);
  writeLastRead();
  setLastReadEntry(0, 1, 1);
  // The reader stands on message 4 while the stored pointer is 1, so ending on 1 shows that the
  // start-up pass took the pointer and not the old place.
  readArea(1, 4);
  // Acts while the setup runs, as a user changing a setting there would.
  duringSetup = [](Session& s) { s.config.language = 1; };
  performCommand(session, screens, Command::setup);
  EXPECT_EQ(setups, 1);
  EXPECT_TRUE(session.state.setupDone);
  // The area stays, the message is the last-read one again, and the settings
  // are those the setup left.
  EXPECT_EQ(session.state.currentArea, 1);
  EXPECT_EQ(session.state.currentMessage, 1);
  EXPECT_EQ(session.config.language, 1);
  EXPECT_TRUE(base.areas.file.isOpen());

  // Every "U" runs the setup, and the command line names the area again.
  session.arguments = {"3"};
  performCommand(session, screens, Command::setup);
  EXPECT_EQ(setups, 2);
  EXPECT_EQ(session.state.currentArea, 3);
  EXPECT_EQ(session.state.messageCount, 2);
  EXPECT_FALSE(session.state.quitRequested);
}

TEST_F(MainLoopTest, NextAreaWithNewMailGoesOnInTableOrderAndWraps) {
  // Area 0: 2 messages, all read; 1: 4, two new; 2: 3, none read; 3: empty.
  addMessages(0, 2);
  addMessages(1, 4);
  addMessages(2, 3);
  writeLastRead();
  // The arguments are user, area and pointer. A pointer is the number of the last message read, so
  // 1 in an area of two messages leaves nothing new.
  setLastReadEntry(0, 0, 1);
  setLastReadEntry(0, 1, 1);
  setLastReadEntry(0, 2, -1);
  readArea(1, 3);  // reading the last of area 1: its place is kept on leaving
  performCommand(session, screens, Command::nextNewArea);
  EXPECT_EQ(session.state.currentArea, 2);
  EXPECT_EQ(session.state.currentMessage, 0);  // its first new message
  // The pointer was 1; the command stored the reader's place, message 3, before it looked for the
  // next area.
  EXPECT_EQ(lastReadEntry(0, 1), 3);
  // From area 2, past the empty and the undefined slots, round to area 0 and
  // on: area 1 was read to its end, area 0 has nothing new.
  play(screen.backend, keys("x"));
  // Area 2 still has messages 1 and 2 beyond its pointer, but the area being read does not count
  // as one to go to, so the notice appears and takes the "x".
  performCommand(session, screens, Command::nextNewArea);
  EXPECT_EQ(session.state.currentArea, 2);
  EXPECT_TRUE(screenShows("No other area has new mail - Press any key."));
  EXPECT_TRUE(screen.backend.scriptEnded());

  // With pointer 0 in an area of two messages, message 1 is new: 0 + 1 = 1, which is also the
  // highest number the clamp allows.
  setLastReadEntry(0, 0, 0);
  performCommand(session, screens, Command::nextNewArea);
  EXPECT_EQ(session.state.currentArea, 0);
  EXPECT_EQ(session.state.currentMessage, 1);

  // An unknown user is told, and nothing moves.
  session.state.userKnown = false;
  play(screen.backend, keys("x"));
  performCommand(session, screens, Command::nextNewArea);
  EXPECT_EQ(session.state.currentArea, 0);
  EXPECT_TRUE(screenShows("User not enabled to this option!"));
}

TEST_F(MainLoopTest, CatchUpAsksAndPutsThePointerOnTheLastMessage) {
  addMessages(1, 5);
  writeLastRead();
  setLastReadEntry(0, 1, 1);
  readArea(1, 1);
  play(screen.backend, keys("\r"));  // the default is no
  performCommand(session, screens, Command::catchUp);
  EXPECT_EQ(lastReadEntry(0, 1), 1);
  EXPECT_EQ(session.state.currentMessage, 1);
  play(screen.backend, keys("y"));
  performCommand(session, screens, Command::catchUp);
  EXPECT_EQ(lastReadEntry(0, 1), 4);
  // The reader has to move along with the pointer: leaving an area stores the current message, so
  // a reader still on 1 would pull the pointer back from 4 to 1.
  EXPECT_EQ(session.state.currentMessage, 4);
  EXPECT_TRUE(screen.backend.scriptEnded());
  // Leaving the area keeps it caught up.
  performCommand(session, screens, Command::changeArea);
  EXPECT_EQ(lastReadEntry(0, 1), 4);
}

TEST_F(MainLoopTest, DeleteGoesOnUnlessAtTheLastAndLockStays) {
  addMessages(1, 3);
  readArea(1, 1);
  // The first delete marks message 1 and moves on to 2. The second marks 2, the last, and stays
  // there, so the lock falls on that same message.
  performCommand(session, screens, commandOf('D'));
  EXPECT_EQ(session.state.currentMessage, 2);
  performCommand(session, screens, commandOf('D'));
  EXPECT_EQ(session.state.currentMessage, 2);
  performCommand(session, screens, commandOf('K'));
  EXPECT_EQ(session.state.currentMessage, 2);
  EXPECT_EQ(msgbase::readIndexRecord(base, 1, 0).status & msgbase::kStatusDeleted, 0);
  EXPECT_NE(msgbase::readIndexRecord(base, 1, 1).status & msgbase::kStatusDeleted, 0);
  EXPECT_EQ(msgbase::readIndexRecord(base, 1, 2).status & (msgbase::kStatusDeleted | msgbase::kStatusLocked),
            msgbase::kStatusDeleted | msgbase::kStatusLocked);
  EXPECT_EQ(out.text(), "");  // quietly
}

TEST_F(MainLoopTest, TheLastMessageLeadsOnByTheAreaChangeMode) {
  addMessages(1, 2);
  writeLastRead();
  struct Case {
    const char* name;
    uint8_t mode;
    // Enter takes the default answer of the question, which is yes. The modes that do not ask get
    // an empty script.
    Script answer;
    bool changes;
    bool beeps;
  } cases[] = {
      {"never change", 2, {}, false, true},
      {"next area at once", 1, {}, true, false},
      {"ask, yes", 0, keys("\r"), true, false},
      {"ask, no", 0, keys("n"), false, false},
  };
  for (const Case& c : cases) {
    choices.clear();
    // Put back to 0 for each case, so that a 1 afterwards can come only from the place being
    // stored on leaving.
    setLastReadEntry(0, 1, 0);
    // The session reads its settings from this same object, so a change made here is in force for
    // the next command.
    screen.config.areaChangeMode = c.mode;
    // Message 1 is the last of two; only there does "next" look at the area change mode.
    readArea(1, 1);
    play(screen.backend, c.answer);
    const int bells = screen.backend.bellCount();
    performCommand(session, screens, commandOf('N'));
    EXPECT_EQ(screen.backend.bellCount() > bells, c.beeps) << c.name;
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    if (c.changes) {
      // The recorded arguments of selectArea(): the third is the current area plus one, 1 + 1 = 2.
      EXPECT_EQ(choices, (std::vector<AreaChoice>{{true, false, 2}})) << c.name;
      EXPECT_EQ(lastReadEntry(0, 1), 1) << c.name;
    } else {
      EXPECT_TRUE(choices.empty()) << c.name;
      // Staying in the area stores nothing, even though the reader stands beyond the pointer.
      EXPECT_EQ(lastReadEntry(0, 1), 0) << c.name;
    }
  }
}

TEST_F(MainLoopTest, AreaListShellKludgesAndStop) {
  addMessages(2, 4);
  writeLastRead();
  readArea(2, 3);
  performCommand(session, screens, commandOf('A'));
  EXPECT_EQ(choices, (std::vector<AreaChoice>{{true, false, 3}}));
  EXPECT_EQ(lastReadEntry(0, 2), 3);

  performCommand(session, screens, commandOf('T'));
  EXPECT_EQ(lists, 1);

  screen.config.language = 1;
  performCommand(session, screens, commandOf('J'));
  EXPECT_EQ(shells, std::vector<int>{1});

  const uint8_t kludges = screen.config.showKludges;
  performCommand(session, screens, commandOf('!'));
  // Compared as on or off, because the command writes 0 or 1 and need not bring back the exact
  // number it found.
  EXPECT_NE(screen.config.showKludges != 0, kludges != 0);
  performCommand(session, screens, commandOf('!'));
  EXPECT_EQ(screen.config.showKludges != 0, kludges != 0);

  // Area 2 already has pointer 3 from the area change above; moving to message 1 makes the store
  // done by the stop command visible.
  session.state.currentMessage = 1;
  performCommand(session, screens, commandOf('S'));
  EXPECT_TRUE(session.state.quitRequested);
  EXPECT_EQ(lastReadEntry(0, 2), 1);
}

// Each writing command reaches its first step: the editor for a reply, the
// prompts of a new message, the area and recipient of a forward, the form of
// a change. Nothing is stored here; the composition's own tests store.
TEST_F(MainLoopTest, TheWritingCommandsStartTheirComposition) {
  addMessages(1, 2);
  struct Case {
    const char* name;
    Command command;
    Script typed;
    // The recipients the editor was opened for. A name typed in small letters arrives with
    // capitals, and an empty list means the command ended before the editor.
    std::vector<std::string> edits;
    std::vector<AreaChoice> choices;
    const char* shown;
  } cases[] = {
      {"reply edits first", Command::reply, {}, {"Luca Bianchi"}, {}, nullptr},
      {"new message asks the recipient", Command::newMessage, keys("anna verdi\rSaluti\r"), {"Anna Verdi"}, {}, "Message to:"},
      {"forward asks the area", Command::forward, keys("\x1b"), {}, {{false, false, 0}}, "Forward message to:"},
      {"change opens the form", Command::change, keys("\x1by"), {}, {}, "Confirm message abortion?"},
  };
  for (const Case& c : cases) {
    edits.clear();
    choices.clear();
    readArea(1, 1);
    play(screen.backend, c.typed);
    performCommand(session, screens, c.command);
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    EXPECT_EQ(edits, c.edits) << c.name;
    EXPECT_EQ(choices, c.choices) << c.name;
    if (c.shown) {
      EXPECT_TRUE(screenShows(c.shown)) << c.name;
    }
    // A count still at 2 shows that no command stored a message.
    EXPECT_EQ(session.state.messageCount, 2) << c.name;
  }

  // With no message to answer, forward or change, only a new message starts.
  readArea(2, 0);
  for (Command command : {Command::reply, Command::forward, Command::change}) {
    const int bells = screen.backend.bellCount();
    performCommand(session, screens, command);
    EXPECT_EQ(screen.backend.bellCount(), bells + 1) << char(command);
  }
}

TEST_F(MainLoopTest, PointersAndScanNeedAKnownUser) {
  addMessages(1, 3);
  writeLastRead();
  // Both numbers are refused before the command touches the area, so the reader stays on message 1
  // and only the notice takes a key.
  for (int16_t user : {int16_t(-1), int16_t(8)}) {
    for (Command code : {Command::lastRead, Command::personalMail}) {
      readArea(1, 1);
      session.state.currentUser = user;
      play(screen.backend, keys(" "));
      performCommand(session, screens, code);
      EXPECT_TRUE(screenShows("User not enabled to this option! - Press any key.")) << int(code);
      EXPECT_TRUE(screen.backend.scriptEnded());
      EXPECT_EQ(session.state.currentMessage, 1);
    }
  }
  readArea(1, 1);
  session.state.userKnown = false;
  // Without a known user the store is skipped silently: no key is queued for a notice, and the
  // pointer stays 0 although the reader is on message 1.
  performCommand(session, screens, commandOf('S'));  // no user, no pointer written
  EXPECT_EQ(lastReadEntry(0, 1), 0);
}

TEST_F(MainLoopTest, BackToTheLastReadMessageStaysInsideTheArea) {
  addMessages(1, 4);
  writeLastRead();
  // Pairs of stored pointer and resulting message. With messages 0 to 3, the pointers 4 and 300
  // end on 3, and -7 ends on 0.
  for (auto [stored, expected] : {std::pair<int16_t, int16_t>{2, 2}, {4, 3}, {300, 3}, {-7, 0}}) {
    readArea(1, 0);
    setLastReadEntry(0, 1, stored);
    performCommand(session, screens, Command::lastRead);
    EXPECT_EQ(session.state.currentMessage, expected) << stored;
    EXPECT_EQ(session.state.messageCount, 4);
  }
}

TEST_F(MainLoopTest, TheLoopShowsWhatIsCurrentUntilStop) {
  addMessages(1, 3);
  readArea(1, 0);
  // One code for each showing of a message. From 0 the reader goes to 1 and 2, back to 1, then to
  // the last, 2, where the stop ends the loop.
  codes = {'N', 'N', 'P', '>', 'S'};
  runMainLoop(session, screens);
  EXPECT_EQ(viewed, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}, {1, 1}, {1, 2}}));
}


// Area 1 with twenty messages, the first ten deleted, for a purge that runs
// beside the reader: message 12 is message 2 after it.
class RenumberedAreaTest : public MainLoopTest {
 protected:
  void fillArea() {
    // With both limits at 0 the purge takes out just the messages marked deleted, which makes 20
    // messages into 10 in the cases below.
    msgbase::changeAreaRecord(base, 1, [](msgbase::AreaRecord& r) {
      r.maxMessages = 0;
      r.maxDays = 0;
    });
    msgbase::saveAreaTable(base, true);
    for (int n = 0; n < 20; ++n) {
      msgbase::testing::TestMessage m;
      m.subject = "Message " + std::to_string(n);
      if (n < 10) m.status |= msgbase::kStatusDeleted;
      msgbase::testing::appendTestMessage(base, 1, m);
    }
    writeLastRead();
    // The bytes are kept after the pointers are written, since the pointer file is one of them.
    // Each case purges the area and needs the full one back.
    for (const char* name : kAreaFiles) kept[name] = platform::testing::readHostFile(name);
  }
  // The area as fillArea() left it, with the reader at message 12.
  void startAgain() {
    for (const auto& [name, bytes] : kept) platform::testing::writeHostFile(name, bytes);
    readArea(1, 12);
    // The files were just replaced from outside, so the session takes that up now, before the loop
    // starts and the next change is made beside it.
    followCurrentArea(session);
  }
  // What another program does while the viewer waits for a key, then the key.
  void viewerMeanwhile(std::function<void(msgbase::Base&)> other, int code) {
    // The first showing changes the base and returns the key; the count of calls lives in the
    // lambda, hence "mutable". A second showing is recorded and then ends the loop by throwing,
    // because most of the keys tried do not stop the reader.
    screens.viewMessage = [this, other, code, calls = 0](Session&, int area, int message) mutable {
      viewed.push_back({area, message});
      if (calls++ > 0) throw platform::HeadlessScriptEnded();
      // A second base opened on the same files plays the other program; its output goes to a
      // stream of its own.
      msgbase::Base beside;
      beside.out = beside.err = quiet.stream();
      msgbase::openBase(beside, msgbase::kWholeBase);
      other(beside);
      msgbase::closeAreaTable(beside);
      return commandOf(code);
    };
  }
  static void purge(msgbase::Base& beside) { ASSERT_FALSE(msgbase::purgeBase(beside, {}).failure); }
  // Only the exception that marks the end of the script is caught; any other still fails the test.
  void run() {
    try {
      runMainLoop(session, screens);
    } catch (const platform::HeadlessScriptEnded&) {
    }
  }
  // Returns subjects and not numbers, because a purge renumbers the messages while their subjects
  // stay.
  std::vector<std::string> deletedSubjects() {
    std::vector<std::string> subjects;
    for (int n = 0; n < msgbase::messageCountOf(base, 1); ++n) {
      msgbase::FetchedMessage m = msgbase::fetchMessage(base, 1, n);
      if (m.status & msgbase::kStatusDeleted) subjects.push_back(m.subject);
    }
    return subjects;
  }

  static constexpr const char* kAreaFiles[] = {"msg/MPTR0001.VYN", "msg/MPKT0001.VYN", "msg/LastRead.Vyn"};
  std::map<std::string, std::string> kept;
  msgbase::testing::CapturedStream quiet;
};

TEST_F(RenumberedAreaTest, EveryCommandFindsTheShownMessageAfterAPurgeBeside) {
  fillArea();
  struct Case {
    // Message 12 has become 2 when the key is performed: delete marks 2 and moves to 3, next gives
    // 3, previous 1, last 9, and stop stays on 2.
    const char* name;
    int code;
    int16_t message;  // current afterwards
  } cases[] = {
      {"delete", 'D', 3}, {"next", 'N', 3}, {"previous", 'P', 1}, {"last", '>', 9}, {"stop", 'S', 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAgain();
    viewerMeanwhile(purge, c.code);
    run();
    EXPECT_EQ(msgbase::messageCountOf(base, 1), 10);
    EXPECT_EQ(session.state.currentMessage, c.message);
    EXPECT_EQ(deletedSubjects(), c.code == 'D' ? std::vector<std::string>{"Message 12"} : std::vector<std::string>{});
    if (c.code == 'S') {
      // The place is stored under the new number, 2, and not under the 12 that was shown.
      EXPECT_EQ(lastReadEntry(0, 1), 2);
    }
    EXPECT_FALSE(screenShows("removed by another program"));
  }
}

TEST_F(RenumberedAreaTest, AShownMessageThatWasPurgedIsSaidGoneAndNotActedOn) {
  fillArea();
  startAgain();
  viewerMeanwhile(
      [](msgbase::Base& beside) {
        // The shown message goes as well, so eleven of the twenty are purged and nine remain.
        msgbase::markDeleted(beside, 1, 12, true);
        purge(beside);
      },
      'D');
  play(screen.backend, keys("x"));
  run();
  EXPECT_TRUE(screenShows("The message was removed by another program - Press any key."));
  EXPECT_EQ(msgbase::messageCountOf(base, 1), 9);
  // Delete acts on the shown message, so the loop drops it after the notice; otherwise it would
  // mark whichever message the reader stands on now.
  EXPECT_EQ(deletedSubjects(), std::vector<std::string>{});
}

TEST_F(RenumberedAreaTest, TheLastMessageIsTheAreasNewLastAfterAnImportBeside) {
  fillArea();
  startAgain();
  viewerMeanwhile(
      [](msgbase::Base& beside) {
        for (int n = 0; n < 5; ++n) msgbase::testing::appendTestMessage(beside, 1, {});
      },
      '>');
  run();
  // 20 + 5 = 25 messages, so the last is 24; the count is taken up again before the command is
  // performed.
  EXPECT_EQ(session.state.currentMessage, 24);
  EXPECT_EQ(viewed.back(), (std::pair<int, int>{1, 24}));
}

}  // namespace
}  // namespace reader

namespace reader {
namespace {

// The lists leave the search and the other form of the list to the main loop;
// a message found in another area is read there, the user's place kept.
TEST_F(MainLoopTest, TheListsAndTheSearchHandOnToEachOther) {
  writeLastRead();
  addMessages(1, 5);
  addMessages(2, 3);
  readArea(1, 4);
  std::vector<std::string> calls;
  // The first search is left without a choice, the second finds message 1 of area 2.
  std::deque<std::optional<msgbase::SearchHit>> found = {std::nullopt, msgbase::SearchHit{2, 1}};
  // The first call asks for the other form of the list, later calls for the search. With the
  // thread view below this makes the loop pass through list, threads, search, list and search.
  screens.messageList = [&](Session& s) {
    calls.push_back("list");
    if (calls.size() == 1) s.state.threadView = true, s.state.followUp = Command::messageList;
    else s.state.followUp = Command::search;
  };
  screens.threadList = [&](Session& s) {
    calls.push_back("threads");
    // Switched off here, so the search that finds nothing returns to the plain list and not to the
    // threads.
    s.state.threadView = false;
    s.state.followUp = calls.size() == 2 ? Command::search : Command::messageList;
  };
  screens.findMessages = [&](Session&) {
    calls.push_back("search");
    auto next = found.front();
    found.pop_front();
    return next;
  };
  performCommand(session, screens, Command::messageList);
  // The search left with Esc goes back to the list it came from.
  EXPECT_EQ(calls, (std::vector<std::string>{"list", "threads", "search", "list", "search"}));
  EXPECT_EQ(session.state.currentArea, 2);
  EXPECT_EQ(session.state.currentMessage, 1);
  // The hit lies in another area, so the place in area 1, message 4, was stored before leaving it.
  EXPECT_EQ(lastReadEntry(0, 1), 4);

  // From the viewer, straight to the search.
  found = {msgbase::SearchHit{2, 2}};
  performCommand(session, screens, Command::search);
  EXPECT_EQ(session.state.currentMessage, 2);
}

// S in the plain list, the thread view and the search results keeps the place
// of the message the viewer showed, as S in the viewer does.
TEST_F(MainLoopTest, StopFromTheListsKeepsTheLastReadMessage) {
  writeLastRead();
  addMessages(1, 5);
  // Sets only the flag, as a screen does when the user leaves the reader from it; storing the
  // place is left to performCommand().
  const auto stop = [](Session& s) { s.state.quitRequested = true; };
  screens.messageList = stop;
  screens.threadList = stop;
  screens.findMessages = [&](Session& s) -> std::optional<msgbase::SearchHit> {
    stop(s);
    return std::nullopt;
  };
  struct Case {
    const char* name;
    bool threadView;
    Command command;
  } cases[] = {
      {"plain list", false, Command::messageList},
      {"thread view", true, Command::messageList},
      {"search results", false, Command::search},
  };
  // Goes up by one with each case, so the pointer left by the case before cannot pass for the one
  // expected.
  int16_t message = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    readArea(1, message);
    // Must be cleared, or the list loop would end before it calls a list and the case would pass
    // without testing it.
    session.state.quitRequested = false;
    session.state.threadView = c.threadView;
    performCommand(session, screens, c.command);
    EXPECT_TRUE(session.state.quitRequested);
    EXPECT_EQ(lastReadEntry(0, 1), message);
    ++message;
  }
}

}  // namespace
}  // namespace reader
