// The current message as plain text: the export to a file, the file the
// external viewer shows, and the quoted block of a forward.
//
// Layout, each line ended by "\n":
//   (separation line, by option: an empty line, 79 "-", an empty line)
//   Area:<description> (<tag>)
//   From:<sender> (zone:net/node.point)
//   To  :<addressee> (zone:net/node.point)
//   Subj:<subject>
//   Date:<date>
//   (Stat:<the viewer's flag words>, by option, when any is set)
//   <the text: CR and soft CR as line ends, each 0x01 as the mark>
//   <two line ends>
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_file.h"
#include "reader/session/session.h"

namespace reader {

// Bits of `exportOptions`.
inline constexpr uint8_t kExportSeparator = 0x01;
inline constexpr uint8_t kExportKludges = 0x02;
inline constexpr uint8_t kExportStatus = 0x04;

// Writes message `currentMessage` of `currentArea` to `out` in the layout above,
// with the options of the configuration, in the locale's charset
// (platform::toUserText), or as CP437 for a forward. With `forwardMark` the control lines
// are defused for a forward: kludge lines stay, each 0x01 is written as "@",
// the first "--- " becomes "-+- ", the first " * Origin" " * Orixin", every
// "SEEN-BY: " "$EEN-BY: " and every 0x01 "PATH: " 0x01 "P#TH: ".
void exportMessage(Session& session, platform::File& out, bool forwardMark);

// The body as written: the text with the changes above (kludge lines removed
// unless kept or forwarding), line ends and marks applied.
std::string exportBody(std::string_view text, uint8_t options, bool forwardMark);

}  // namespace reader
