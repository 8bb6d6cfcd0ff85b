// Turns the bytes a terminal sends into DOS keys and pointer reports.
//
// A pure parser: it looks at the bytes read so far and says how many of them
// make the next event. It knows the escape sequences of the common terminals
// (xterm and its descendants, the Linux console, tmux and screen), the xterm
// mouse reports in both their SGR and their classic form, and UTF-8. Key
// sequences are looked up in tables, with the xterm modifier parameter choosing
// the Shift, Ctrl or Alt form of the DOS scan code.
//
//  - Backspace is code 8 whether the terminal sends 8 or 127.
//  - Esc followed quickly by a letter or a digit is that key with Alt.
//  - A typed character becomes its CP437 code; one the code page lacks, and any
//    sequence without a DOS form, becomes the refused extended key 0 0.
//  - Mouse reports give pixel positions (8 per cell, the cell's top left
//    corner) and the buttons down after the report; the wheel is ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/console_backend.h"

namespace platform {

struct DecodedInput {
  // Bytes used. 0 when the bytes may be the start of a longer sequence: read
  // more, or call again with moreMayFollow false once the terminal is quiet.
  std::size_t consumed = 0;
  // Nothing when the bytes meant nothing to the program (a wheel turn).
  std::optional<InputEvent> event;
};

// `buttons` carries the pointer buttons held down from one report to the next.
DecodedInput decodeTerminalInput(std::string_view bytes, bool moreMayFollow, unsigned& buttons);

}  // namespace platform
