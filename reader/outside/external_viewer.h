// The external viewer: the current message written to "msgtmp" and shown by
// the file viewer program the user configured.
#pragma once

#include <string>

#include "reader/session/session.h"

namespace reader {

// The DOS name of the file the external viewer shows; rewritten at every use
// and left on disk.
inline constexpr const char* kViewerFile = "msgtmp";

// The command line for the configured viewer command: the command, a blank
// and the host name of "msgtmp" as one word for the interpreter.
std::string viewerCommandLine(std::string_view viewerCommand);

// Writes the current message to "msgtmp" (as the export does, kludges marked
// 0x01) and runs the configured viewer command on it with the terminal given
// back. When no viewer was set (`viewerUse` 0) the user is told first. A
// command that cannot run or fails leaves its message on the screen until a
// key is pressed. Afterwards the screen and the mouse are set up again; the
// caller draws its screen.
void externalViewer(Session& session);

}  // namespace reader
