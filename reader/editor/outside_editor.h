// The user's own editor, run on the message text file.
#pragma once

#include <cstddef>
#include <string_view>

#include "reader/session/session.h"

namespace reader {

// Runs `command` with the host name of the text file `dosName` after it,
// with the terminal given back. The editor gets the file in the charset of
// the locale (platform::localeCharset) and the file holds CP437 again
// afterwards: what the editor wrote is read back by the same rule, a file
// that is not valid in the locale's charset taken as CP437, and a character
// that the code page lacks becomes a stand-in, counted in `standIns`. The
// edit counts as saved when the file exists afterwards and its modification
// time (at full resolution) or its length changed, a file created by the
// editor included. An editor that cannot be started or fails leaves its
// command line, error output and exit status on the screen until a key, and
// counts as abandoned.
bool runOutsideEditor(Session& session, std::string_view command, std::string_view dosName,
                      size_t& standIns);

}  // namespace reader
