// How the viewer turns keys and clicks into its command codes.
//
// The commands are the ones the main loop acts on, plus those the viewer keeps
// for itself (scrolling by line and by page, help, the external viewer).
#pragma once

#include <cstdint>

#include "reader/session/command.h"

namespace reader {

// The command of an extended key by its scan code; none for one without a meaning here.
Command viewerExtendedKeyCode(uint8_t scan);

// The code of an ordinary key: Enter is the next message at the end of the
// text and the next page before it; letters count in upper case.
Command viewerKeyCode(uint8_t key, bool atEnd);

// A click at (column, row) on a screen of `width` x `rows`: its command, or none
// for a cell without a meaning.
Command viewerClickCode(int column, int row, int width, int rows);

// The strip of the line-scroll buttons, where a held button repeats: a click
// there acts at once instead of waiting for the buttons to come up.
bool inViewerScrollStrip(int column, int row, int width, int rows);

// The codes that need a message: refused in an empty area.
bool viewerCodeNeedsMessage(Command code);

}  // namespace reader
