// The help page of each interactive screen. A page covers the whole screen,
// waits for a key or a click and puts back exactly what it covered, so the
// calling screen goes on without redrawing. The pages of the viewer and the
// lists follow a resize of the terminal at once (screen_size.h); their screen
// then draws itself anew at the new size instead of being put back.
#pragma once

#include "reader/toolkit/screen_toolkit.h"

namespace reader {

void helpViewer(ScreenContext& ctx);
void helpMessageList(ScreenContext& ctx);
void helpAreaSelection(ScreenContext& ctx);
// Two pages: the form's keys, then the message flags.
void helpComposition(ScreenContext& ctx);
void helpEditor(ScreenContext& ctx);
void helpSearchResults(ScreenContext& ctx);

}  // namespace reader
