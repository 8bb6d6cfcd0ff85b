// The search form: the text to find, the fields to look in (sender, addressee,
// subject, text) and whether to look in this area or in every area.
//
// The text is typed first; Enter then goes to the choices, which F, T, S, B
// and A (or a click on them) change; Enter there starts the search, Backspace
// or a click on the text goes back to it, Esc cancels. The form starts with
// the last search's text and choices.
#pragma once

#include "reader/session/search_memory.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

// True when the user started a search; the memory then holds its text and
// choices. The form covers rows 9 to 15; the caller draws its screen again.
bool askWhatToFind(ScreenContext& ctx, SearchMemory& memory);

}  // namespace reader
