// The main loop of the reader: the viewer shows the current message and hands
// back a command; the loop performs it and shows whatever message
// is then current, until the stop command.
#pragma once

#include <span>
#include <string>

#include "reader/session/screens.h"
#include "reader/session/session.h"

namespace reader {

// Performs one command on the session (any code without a meaning beeps).
void performCommand(Session& session, const Screens& screens, Command code);

// Calls the viewer and performs its codes until the stop command.
void runMainLoop(Session& session, const Screens& screens);

// The whole run: the start-up pass, the main loop and the orderly exit.
// Returns the exit code (0, or 1 after the usage text).
int runReader(Session& session, const Screens& screens, std::span<const std::string> arguments, bool baseOpen);

}  // namespace reader
