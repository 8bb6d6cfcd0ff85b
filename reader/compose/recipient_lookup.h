// The netmail recipient's address: looked up in the user lists by name, then
// shown for the user to confirm or type, and parsed into the message.
#pragma once

#include <string>

#include "reader/compose/composed_message.h"
#include "reader/session/session.h"

namespace reader {

// Where the address is asked for.
enum class AddressPrompt {
  line,  // on the next line of a full-screen prompt, 68 characters
  box,   // in a box at row 14 of the header form, 58 characters
};

// The address of `message.recipient` from `userList1`, else `userList2`
// (">>>>>Not found!" at the cursor when neither has it), offered for editing.
// The accepted text sets the destination or the Internet address, the missing
// parts from the address of the area being read. False when the user cancelled
// the address input (nothing changed then).
bool lookUpRecipientAddress(Session& session, AddressPrompt prompt, ComposedMessage& message);

// The address found for `name` in the configured user lists, empty when none.
std::string userListAddress(const ReaderConfig& config, const std::string& name);

}  // namespace reader
