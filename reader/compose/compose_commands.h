// The four commands that write mail: a new message, a reply to the current
// message, a forward of it and a change of it. Each prepares the body in
// "MsgTmp" and the header, lets the user edit, and passes the header form,
// which stores the message. A message stored in the current area counts in
// its `messageCount`.
#pragma once

#include "reader/session/screens.h"
#include "reader/session/session.h"

namespace reader {

enum class ComposeKind { newMessage, reply, forward, change };

// One command of the main loop. A forward that was posted then asks whether
// the original is kept; answered no, it is deleted.
void composeMessage(Session& session, const Screens& screens, ComposeKind kind);

// Each returns the area the message was stored in, or -1 when nothing was.
int newMessage(Session& session, const Screens& screens);
int replyMessage(Session& session, const Screens& screens);
int forwardMessage(Session& session, const Screens& screens);
int changeMessage(Session& session, const Screens& screens);

}  // namespace reader
