// The user's own editor, run on the message text file.
#pragma once

#include <string_view>

#include "reader/session/session.h"

namespace reader {

// Runs `command` with the host name of the text file `dosName` after it,
// with the terminal given back. The edit counts as saved when the file exists
// afterwards and its modification time (at full resolution) or its length
// changed, a file created by the editor included. An editor that cannot be
// started or fails leaves its command line, error output and exit status on
// the screen until a key, and counts as abandoned.
bool runOutsideEditor(Session& session, std::string_view command, std::string_view dosName);

}  // namespace reader
