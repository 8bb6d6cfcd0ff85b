// The message list as discussions: the messages of the current area tree by
// tree, each answer indented under the message it answers, with the current
// message highlighted. Moving and opening work as in the plain list: Enter, a
// double click or " TEXT " makes the highlighted message current; Esc or
// "ABORT " leaves it as it was. "T" or " LIST " goes to the plain list, "/" (or
// " FIND " on a screen with room for it) to the search, "?" shows the list's
// help page, "S" leaves the program.
#pragma once

#include "reader/session/session.h"

namespace reader {

// Works on currentArea, currentMessage and messageCount as the plain list does.
// "T" and "/" leave it with followUp set to the message list or the search.
void threadList(Session& session);

}  // namespace reader
