// The messages a search found, one per row in the style of the message list:
// area, number, sender, subject and where the text was found (the line of the
// text that holds it, or the header field). Enter, a double click or " TEXT "
// opens the highlighted message; Esc or "ABORT " goes back; "/" or " FIND "
// asks for a new search; "?" shows the help page; "S" leaves the program.
#pragma once

#include "reader/session/session.h"

namespace reader {

enum class ResultsEnd { open, leave, newSearch, stop };

// Shows session.state.search's hits from its highlighted one, which is where
// the highlight was when the list ended.
ResultsEnd showSearchResults(Session& session);

}  // namespace reader
