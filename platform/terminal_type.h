// What a terminal type's description says it can do, read before the
// terminal backend takes the terminal. Part of the terminal backend; kept
// apart because the terminfo header's names clash with the backend's.
#pragma once

namespace platform::terminal_type {

// True unless `type` is known and cannot place the cursor, which every screen
// of a full-screen program needs (TERM=dumb, a printing terminal). Only the
// type's description is read, for the terminal open on `fd`: nothing is sent
// to it. An unknown type is left to the backend to refuse.
bool canPlaceCursor(const char* type, int fd);

}  // namespace platform::terminal_type
