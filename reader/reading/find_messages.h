// The search command of the viewer and the message list: the form, the search
// with its progress and the list of what it found.
//
// On a message opened from the list of results, the command goes back to that
// list; anywhere else it asks for a new search. A long search shows where it
// is and stops at Esc, keeping what it found so far.
#pragma once

#include <optional>

#include "msgbase/message_search.h"
#include "reader/session/session.h"

namespace reader {

// The message the user chose to read from the results, or nothing when the
// form was cancelled, nothing was found, or the list was left with Esc (or
// with "S", which sets quitRequested).
std::optional<msgbase::SearchHit> findMessages(Session& session);

}  // namespace reader
