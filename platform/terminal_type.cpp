/*
 * Loads a terminfo entry just long enough to look up one string capability, then frees it again.
 */
#include "platform/terminal_type.h"

#include <curses.h>
#include <term.h>

namespace platform::terminal_type {

bool canPlaceCursor(const char* type, int fd) {
  int error = 0;
  // Passing &error makes setupterm return on failure; with a null pointer there it would print a
  // message and end the program.
  if (setupterm(type, fd, &error) != OK) return true;
  const char* placing = tigetstr("cup");
  // tigetstr answers null for an absent capability and -1 for a name that is no string capability.
  const bool usable = placing != nullptr && placing != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return usable;
}

}  // namespace platform::terminal_type
