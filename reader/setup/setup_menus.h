// The menus of the setup. Each runs on the working copy until the user goes
// back, and changes nothing but the working copy.
#pragma once

#include "reader/setup/setup_console.h"

namespace reader {

// The main menu until "X", with every option of the record and the way into
// the other menus.
void runMainMenu(SetupContext& ctx);
// The default flags of a new netmail message.
void runNetmailFlagsMenu(SetupContext& ctx);
// What an export to a file writes besides the message.
void runExportMenu(SetupContext& ctx);
// The twenty colour entries.
void runColourMenu(SetupContext& ctx);
// The general quoting fields and the personal quotes.
void runQuotesMenu(SetupContext& ctx);

}  // namespace reader
