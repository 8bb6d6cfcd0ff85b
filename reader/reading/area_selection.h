// The area selection: every slot of the area table, one per row, to choose
// the area to read or to write in.
#pragma once

#include "reader/session/session.h"

namespace reader {

// Shows the list and returns the chosen area.
// - fromTop: the list starts at area 0; otherwise `first` is highlighted (0
//   when it is not an area of the base) on the page that holds it.
// - A choice with setCurrent makes the area current and enters it (message
//   count, last-read message); without it nothing else changes.
// - Esc returns 0 with fromTop, else the current area, and changes nothing.
// - "S" asks the main loop to stop (quitRequested) and returns as Esc does.
int selectArea(Session& session, bool setCurrent, bool fromTop, int first);

}  // namespace reader
