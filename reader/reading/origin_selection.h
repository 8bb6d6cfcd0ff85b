// The origin selection: the 256 lines of the origin table, to choose the
// origin line of an area or to write a new one.
#pragma once

#include "reader/session/session.h"

namespace reader {

// The result after a new origin was created.
inline constexpr int kOriginCreated = 255;

// Works on the `originIndex` of `area`, whose entry is highlighted first. A
// choice stores the chosen index there and returns it; Esc returns the index
// unchanged. Ins (or a click on the prompt) creates an origin in the first
// free slot (slot 255 when none is free, after a warning): the area's
// `originIndex` names it at once, the user types its text, and the result is
// kOriginCreated. Only the tables in memory change; the caller writes them.
int selectOrigin(Session& session, int area);

}  // namespace reader
