// Drawing the header form.
#pragma once

#include "reader/compose/composed_message.h"
#include "reader/session/session.h"

namespace reader {

// The whole form after clearScreen: labels, values, flags, help lines and
// buttons; the cursor hidden. Texts of the message are drawn as glyphs.
void drawHeaderForm(Session& session, const ComposedMessage& message);

}  // namespace reader
