// The shell: an interactive command interpreter, with the terminal given back
// while it runs.
#pragma once

#include "reader/session/session.h"

namespace reader {

// Runs the interpreter (COMSPEC, else SHELL, else /bin/sh) interactively; texts
// in Italian when `language` is 1. Returns 0 when it ran, 1 when it could not
// be started (after telling so and waiting for a key). The caller clears the
// screen before and sets up the screen and the mouse again after.
int dosShell(Session& session, int language);

}  // namespace reader
