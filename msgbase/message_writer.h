// Storing one message in an area.
//
// The writer takes the body from a plain text file, adds what the kind of area
// asks for (INTL, TOPT and FMPT control lines in netmail, a "To: " line for mail
// to the Internet, a tearline and an origin line in echomail), appends the
// record to the area's text file, adds or replaces the message's index record
// and notes the addressee in "DestPtr.Vyn".
//
// The text record is complete on disk, closing zeros included, before the index
// record that points at it is written, and the journal record comes last: a
// process stopped half-way leaves at most a text record that nothing points at,
// never an index record without its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/net_address.h"

namespace msgbase {

struct Base;

struct MessageToWrite {
  int area = 0;
  std::string textFile;  // DOS name of the plain text file that holds the body
  std::string fromName;  // at most 35 characters are stored
  std::string toName;    // at most 35; "UUCP" for mail to an Internet address
  std::string subject;   // at most 71
  uint16_t attributes = 0;  // MessageAttributes; local is always added
  NetAddress destination;   // netmail only
  std::string internetAddress;  // non-empty: netmail through the outbound UUCP gateway
  std::string programText;      // non-empty: the tearline is "--- " and this text
  bool quiet = false;           // no "Saving ..." line
};

// Stores a message and returns its number. `slot` -1 adds a new message;
// otherwise the index record of the existing message `slot` is replaced (its
// old text record stays in the text file). Refusals end the program, before
// anything is written: an area that does not exist, a text file that cannot be
// read ("Unable to open input file"), a text that with the lines the writer
// adds would exceed what a message holds (kMaxUnpackedText characters), an
// area that already holds 32767 messages, a slot that is not a message of the
// area, and area files that can be neither opened nor created.
int writeMessage(Base& base, const MessageToWrite& message, int slot);

// writeMessage with slot -1.
int postMessage(Base& base, const MessageToWrite& message);

// True when a line of the text begins with " * Origin:": an occurrence right
// after a CR, an LF or the soft line break 0x8D. The very start of the text
// does not count.
bool hasOriginLine(std::string_view text);

// The most messages an area holds: message numbers are signed 16-bit.
constexpr int kMaxMessagesPerArea = 32767;

}  // namespace msgbase
