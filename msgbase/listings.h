// The listings of the configuration, on standard output.
#pragma once

namespace msgbase {

struct Base;

// "Message areas:" and every area with a description: number, description and
// tag; with details also limits, origin, address, levels, flags and notes.
void listAreas(Base& base, bool details);

// "Configured directories:": the base, the mail processor's directories and
// programs, the log, the formatting options, the ghostwriter, the receipt file.
void listDirectories(Base& base);

// "Addresses:": the AKAs in use, the fake net and the UUCP gateway.
void listAddresses(Base& base);

// "Users:": every user slot in use.
void listUsers(Base& base);

}  // namespace msgbase
