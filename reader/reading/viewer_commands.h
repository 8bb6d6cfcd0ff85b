// How the viewer turns keys and clicks into its command codes.
//
// The codes are the ones the main loop acts on (letters in upper case, 5 for
// the last-read message), plus the four the viewer keeps for itself: line down
// (3), line up (12), page down ("C") and page up ("L").
#pragma once

#include <cstdint>

namespace reader {

namespace viewer_code {
constexpr int none = 0;
constexpr int lastRead = 5;
constexpr int lineDown = 3;
constexpr int lineUp = 12;
constexpr int pageDown = 'C';
constexpr int pageUp = 'L';
}  // namespace viewer_code

// The code of an extended key by its scan code; 0 for one without a meaning here.
int viewerExtendedKeyCode(uint8_t scan);

// The code of an ordinary key: Enter is the next message at the end of the
// text and the next page before it; letters count in upper case.
int viewerKeyCode(uint8_t key, bool atEnd);

// A click at (column, row) on a screen of `width` x `rows`: its code, or 0 for
// a cell without a meaning.
int viewerClickCode(int column, int row, int width, int rows);

// The strip of the line-scroll buttons, where a held button repeats: a click
// there acts at once instead of waiting for the buttons to come up.
bool inViewerScrollStrip(int column, int row, int width, int rows);

// The codes that need a message: refused in an empty area.
bool viewerCodeNeedsMessage(int code);

}  // namespace reader
