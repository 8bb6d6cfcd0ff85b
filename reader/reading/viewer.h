// The message viewer, the reader's main screen: one message of one area shown
// full-screen, its text scrolled by line and by page, and every other key or
// click handed back to the main loop as a command code.
#pragma once

#include "reader/session/command.h"
#include "reader/session/session.h"

namespace reader {

// Shows message `message` of `area` (its number of messages is the session's
// messageCount) and waits for a command. Returns the command's code for the
// main loop; none after the viewer has itself undeleted or unlocked the
// message, which the main loop then shows again.
//
// `area` and `message` are the session's current ones: the external viewer
// shows the current message. Shown with its full header, a message to the user is marked received in the
// base. The session's currentIndex holds the message's index record afterwards.
Command viewMessage(Session& session, int area, int message);

}  // namespace reader
