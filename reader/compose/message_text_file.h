// The text file "MsgTmp" that holds a body while it is composed.
#pragma once

#include <string>
#include <string_view>

namespace reader {

// Writes `bytes` as the whole file, anew. False when it cannot be written.
bool writeMessageTextFile(std::string_view bytes);

// The text of a message as the change command offers it for editing: the
// INTL, TOPT and FMPT control lines dropped with their line ends (the writer
// makes them anew for the destination), other kludge lines kept, CR and soft CR
// written as CR LF and LF dropped.
std::string textForChange(std::string_view text);

}  // namespace reader
