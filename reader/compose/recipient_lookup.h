// The netmail recipient's address: looked up in the user lists by name, then
// shown for the user to confirm or type, and parsed into the message.
#pragma once

#include <optional>
#include <string>

#include "msgbase/nodelist_index.h"
#include "reader/compose/composed_message.h"
#include "reader/session/session.h"

namespace reader {

// Where the address is asked for.
enum class AddressPrompt {
  line,  // on the next line of a full-screen prompt, 68 characters
  box,   // in a box at row 14 of the header form, 58 characters
};

// The address of `message.recipient` from `userList1`, else `userList2`, else
// the sysops of the compiled nodelist (">>>>>Not found!" at the cursor when
// none has it), offered for editing.
// The accepted text sets the destination or the Internet address, the missing
// parts from the address of the area being read. False when the user cancelled
// the address input (nothing changed then).
bool lookUpRecipientAddress(Session& session, AddressPrompt prompt, ComposedMessage& message);

// The address found for `name` in the configured user lists, empty when none.
std::string userListAddress(const ReaderConfig& config, const std::string& name);

// The sysop `name` in the compiled nodelist, as the user lists take names
// ("Surname, First names"; a surname alone finds every sysop of it); when
// several match, the one the user picks from a list (`listShown` is then set,
// and the screen was cleared). Nothing when there is no nodelist, no such
// sysop, or the user picked none. The recipient then takes the sysop's name.
std::optional<msgbase::NodeInfo> nodelistSysop(Session& session, const std::string& name, bool& listShown);

// Before a netmail is posted to a FidoNet address that the compiled nodelist
// does not hold: asks whether to post anyway (default no). True without a
// nodelist, for a listed address, and for a point of a listed node when no
// point list holds that node's points.
bool confirmUnlistedAddress(Session& session, const ComposedMessage& message);

}  // namespace reader
