// The reader's state for one run, and the one context every screen of the
// reader works on: the open message base, the console with the reader's
// configuration, and the position in the base (current area, user, message).
//
// Each screen is a function over a Session that returns to the main loop; no
// screen calls another's loop, and nothing here is a hidden global.
#pragma once

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/message_identity.h"
#include "msgbase/message_index.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "reader/config/reader_config.h"
#include "reader/session/command.h"
#include "reader/session/search_memory.h"
#include "reader/session/thread_memory.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

// The reader's version, named in its tearline, reply and forward marks.
inline constexpr int kReaderVersionMajor = 1;
inline constexpr int kReaderVersionMinor = 5;

struct ReaderState {
  int16_t currentArea = -1;   // -1 while none is chosen
  int16_t currentUser = 0;    // index into the node configuration's users
  bool userKnown = false;     // named on the command line or by initialUser
  int16_t currentMessage = 0;
  int16_t messageCount = 0;   // of currentArea
  msgbase::IndexRecord currentIndex{};  // the index record last looked up
  bool quitRequested = false;
  bool setupDone = false;
  std::string exportName;     // offered by the export prompt, at most 50 characters
  // A command a screen leaves for the main loop to perform when it returns
  // (the message list's search); none otherwise.
  Command followUp = Command::none;
  bool threadView = false;    // the message list shows the discussions as trees
  SearchMemory search;        // the last search, its results and the one opened
  ThreadMemory threads;       // the trees of the area last seen as discussions
  // The message the user was at when the reader last looked at its area, by
  // number and by identity: what finds it again when another program (a
  // purge, an import, a repair) renumbered the area meanwhile.
  struct Place {
    int16_t area = -1;
    int16_t number = -1;
    std::optional<msgbase::MessageIdentity> identity;
  } place;
  // Set when the message of `place` is no longer in its area; the main loop
  // says so and clears it.
  bool placeLost = false;
};

// The stamps of the current area's files when the reader last looked at them.
struct AreaWatch {
  int area = -1;
  std::optional<platform::FileStamp> index, text;
};

struct Session {
  Session(msgbase::Base& base, platform::Console& console, ReaderConfig& config)
      : base(base), config(config), screen{console, config} {}

  msgbase::Base& base;
  ReaderConfig& config;  // showKludges may change in memory for the run
  ScreenContext screen;  // console, configuration, mouse registers
  ReaderState state;
  platform::File configFile;  // "Vellumor.Cfg", kept open between start-up and exit
  std::vector<std::string> arguments;  // the command line, applied again after every setup
  AreaWatch watched;  // of currentArea, for followCurrentArea

  platform::Console& console() { return screen.console; }
  // The name of the current user, or empty when the user is not known.
  std::string userName() const;
  // True when the addressee name is the current user's, without regard to case.
  bool addressedToUser(const std::string& toName) const;
};

// Makes `area` current: messageCount from its index, currentMessage from the
// user's last-read pointer when the user is known, else 0.
void enterArea(Session& session, int area);

// Takes up what other programs did to the current area while the reader ran
// (an import, a purge, another reader): messageCount from its index file as it
// is now, and, when either file changed, the held files opened anew before
// the next read and the message the user was at found again by its identity,
// under its new number (placeLost when it is gone). A current message beyond
// the messages left becomes the last. Called before a screen of the area is
// drawn and before a command acts on the message.
void followCurrentArea(Session& session);

// Takes the current area as it is now, without looking for the message again:
// after a command of the reader's own, whose changes (a message replaced, its
// status set) renumber nothing.
void takeAreaAsItIs(Session& session);

}  // namespace reader
