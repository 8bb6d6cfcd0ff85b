// Waiting for the next key or click on the pick lists and the message list.
#pragma once

#include <cstdint>

#include "reader/toolkit/screen_size.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

// A key in DOS form or a finished click.
struct ListInput {
  enum class Kind { key, extendedKey, click };
  Kind kind = Kind::key;
  uint8_t code = 0;  // the character code, or the scan code of an extended key
  int column = 0;    // the cell of a click, 1-based
  int row = 0;

  bool isKey(uint8_t c) const { return kind == Kind::key && code == c; }
  bool isExtended(uint8_t scan) const { return kind == Kind::extendedKey && code == scan; }
};

// Waits until a key is waiting or a button is down; with `showingClock` the
// clock is kept current meanwhile. Nothing is taken. With a `watch`, the wait
// also ends when the screen changed size (screen_size.h): false then, and the
// caller lays itself out and draws anew.
bool waitForKeyOrPress(ScreenContext& ctx, bool showingClock, ResizeCheck* watch = nullptr);

// Takes what waitForKeyOrPress() found: the key, or, for a button, waits until
// both buttons are up and reports the cell under the pointer then.
ListInput takeListInput(ScreenContext& ctx);

}  // namespace reader
