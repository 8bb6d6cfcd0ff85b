// The header form: the one screen every message passes before it is stored,
// where sender, recipient, area, subject, origin, flags and body can still be
// changed.
#pragma once

#include <string_view>

#include "reader/compose/composed_message.h"
#include "reader/session/screens.h"
#include "reader/session/session.h"

namespace reader {

// Runs the form on `message` (updated in place) and, when the user posts,
// stores the message: a new one, or in place of the current message when
// changing. Returns the area written to, or -1 when the user abandoned the
// message (Esc or "X" confirmed, or Esc at the recipient prompt of a forward).
// A message the base refuses (too long, area full, write failure) is not
// stored: the user is told, the text file stays and the form stays open.
int headerForm(Session& session, const Screens& screens, ComposedMessage& message);

// The key a click on the form stands for, or 0 when the click only beeps.
char formKeyForClick(int column, int row, int lastRow);

// The body edited in "MsgTmp" with `titleName` on the editor's screen, and the
// mouse set up again afterwards. True when the user saved the text.
bool editMessageBody(Session& session, const Screens& screens, std::string_view titleName);

// The mouse reset, ranged over the screen and parked, as after every screen
// that may have left it elsewhere.
void setUpMouseAgain(ScreenContext& ctx);

}  // namespace reader
