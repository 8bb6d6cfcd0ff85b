// The start-up pass of the reader and its orderly exit.
//
// The pass loads the base and the reader's configuration, applies the command
// line, sets up the screen, settles the area (from the command line, the
// configured initial area, or the area selection) and the user, and enters the
// area on the user's last-read message. It runs once at start and again after
// every setup, which is why it keeps the area and user already chosen unless
// the command line names others.
#pragma once

#include <span>
#include <string>

#include "reader/session/screens.h"
#include "reader/session/session.h"

namespace reader {

enum class StartOutcome {
  read,   // an area is current: run the main loop
  leave,  // no area was chosen, or the user left from the area selection
  usage,  // a bad command line: the usage text was printed; exit code 1
};

// `baseOpen` says that the caller opened the base already (the first pass of
// the program opens it before it takes the terminal, so that a missing base is
// reported on a plain terminal); every later pass loads it anew.
StartOutcome startUp(Session& session, const Screens& screens, std::span<const std::string> arguments,
                     bool baseOpen);

// The setup, then the start-up pass again over the same command line. When
// that pass leaves, the run ends as after the stop command.
StartOutcome setupAndStartAgain(Session& session, const Screens& screens);

// Writes back a changed area-table window, closes the configuration file,
// clears the screen and says goodbye on standard output. Returns exit code 0.
int orderlyExit(Session& session);

}  // namespace reader
