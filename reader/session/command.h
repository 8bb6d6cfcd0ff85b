// The reader's command codes: what a key or a click asks for, as the viewer and
// the message list hand it to the main loop.
//
// Each code is one byte, the upper-case letter or the sign of its key where it
// has one, so that a key maps to its command by its own value. A byte that
// names no command is still carried (as Command(byte)) and refused where it
// arrives. Switches over Command list every enumerator and no default, so the
// compiler names a command that a screen forgets.
#pragma once

#include <cstdint>

namespace reader {

enum class Command : uint8_t {
  none = 0,  // nothing for the main loop: the screen already acted
  lastRead = 5,
  // The viewer's own, never handed to the main loop.
  lineDown = 3,
  lineUp = 12,
  pageDown = 'C',
  pageUp = 'L',
  help = '?',
  externalView = 'V',
  nodeInfo = 'Q',  // the sender's entry in the nodelist
  // Moving between messages and areas.
  next = 'N',
  previous = 'P',
  first = '<',
  last = '>',
  nextReply = '+',
  replyTo = '-',
  goTo = 'G',
  changeArea = 'A',
  personalMail = '4',
  nextNewArea = 'W',  // the next area with mail after the user's last-read pointer
  catchUp = 'Z',      // every message of the area counts as read
  messageList = 'T',
  search = '/',  // find a text in the messages; from a message found, back to the list found
  // Writing.
  reply = 'R',
  newMessage = 'I',
  forward = 'F',
  change = 'M',
  // The current message and the rest.
  exportMessage = 'X',
  deleteMessage = 'D',
  lock = 'K',
  toggleKludges = '!',
  shell = 'J',
  setup = 'U',
  stop = 'S',
  // The lists' own: open the highlighted entry, or leave without choosing.
  open = '\r',
  leave = 0x1B,
};

// The command a byte stands for: its own value.
constexpr Command commandOf(int code) { return Command(uint8_t(code)); }

}  // namespace reader
