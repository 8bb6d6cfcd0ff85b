// The export command of the main screen: asks for a file name and appends the
// current message to that file.
#pragma once

#include <string>
#include <string_view>

#include "reader/session/screens.h"
#include "reader/session/session.h"

namespace reader {

// Longest export file name the prompt takes.
inline constexpr int kExportNameLength = 50;

// The file name that an area's notes propose: the characters after the first
// "SV:" (or else "Sv:", or else "sv:") up to a blank, ";", "," or the end of
// the notes, at most 50 of them. Empty when the notes name none.
std::string exportNameFromNotes(std::string_view notes);

// Proposes the name from the notes of the current area (else the name of the
// previous export), lets the user edit it, and appends the current message to
// the file of that name as typed (letter case included: it is the user's file,
// not one of the base); a file that cannot be opened is reported in a box.
void exportCommand(Session& session, const Screens& screens);

}  // namespace reader
