// The message list: the messages of the current area one per row (number,
// sender, addressee, subject) under a highlight bar, to delete and undelete in
// place and to pick one to read.
#pragma once

#include "reader/session/session.h"

namespace reader {

// Works on currentArea, currentMessage and messageCount. Enter, a click on
// " TEXT " or a double click makes the highlighted message current; Esc and
// "ABORT " leave currentMessage as it was; "S" leaves it too and asks the main
// loop to stop (quitRequested). "T" and "/" leave it with followUp set to the
// thread view or the search; on a screen wider than 80 columns with room for
// them, " TREE " and " FIND " do the same. The screen is cleared on return.
void messageList(Session& session);

}  // namespace reader
