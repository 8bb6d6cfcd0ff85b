// Storing one message in an area, from a body in a plain text file: the three
// steps of outgoing_message.h (the complete message), record_encoding.h (its
// bytes) and record_append.h (into the area), composed.
#pragma once

#include "msgbase/outgoing_message.h"
#include "msgbase/record_append.h"
#include "msgbase/result.h"

namespace msgbase {

struct Base;

// Stores a message and returns its number, printing "Saving %s as message #%d"
// unless quiet once every check has passed, after "N characters could not be
// kept: shown as ?" when the file had characters that the code page lacks. `slot` -1 adds a new message;
// otherwise the index record of the existing message `slot` is replaced (its
// old text record stays in the text file). Refusals come before anything is
// written: an area that does not exist, a text file that cannot be read
// ("Unable to open input file"), a text that with the lines the writer adds
// would exceed what a message holds (kMaxUnpackedText characters), an area
// that already holds 32767 messages, a slot that is not a message of the area,
// and area files that can be neither opened nor created; a failed write is
// refused after. A new message that answers another (`answers`) is linked
// with it both ways (reply_links.h).
Result<int> storeMessage(Base& base, const MessageToWrite& message, int slot);

// storeMessage, ending the program through fatalError on its refusal.
int writeMessage(Base& base, const MessageToWrite& message, int slot);

// writeMessage with slot -1.
int postMessage(Base& base, const MessageToWrite& message);

}  // namespace msgbase
