// The BinkleyTerm-style outbound that the mailer sends from.
//
// The outbound directory of the node configuration holds the mail for the
// station's own zone (that of its main address); another zone z has the
// directory beside it with the extension z in three hexadecimal digits
// ("OUT.003"). A node net/node is named by eight hexadecimal digits
// ("014c0064"); a point's files lie in the subdirectory "014c0064.pnt" under
// its point number in eight digits ("00000005"). The extension says what a
// file is and how urgently it goes:
//   raw packet  .out normal  .cut crash  .hut hold  .dut direct
//   flow file   .flo         .clo        .hlo       .dlo
// A flow file lists files to send, one a line; "^" before a path asks the
// mailer to delete the file once sent, "#" to cut it to nothing, and a path
// without a mark stays as it is.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/net_address.h"

namespace msgbase {
struct Base;
}

namespace exchange {

enum class Flavour { normal, crash, hold, direct };

// The flavour of mail for a friend: the message's Crash or Hold bit first,
// then the friend's crash or hold flag.
Flavour flavourOf(uint16_t messageAttributes, uint16_t friendFlags);

// The host directory of a destination's outbound files (made when missing,
// unless `make` is false: nothing then), and the stem of their names, e.g.
// "014c0064" or "00000005".
struct OutboundPlace {
  std::string directory;  // host path, ending in "/"
  std::string stem;
};
std::optional<OutboundPlace> outboundPlace(msgbase::Base& base, const msgbase::NetAddress& to, bool make = true);

// "out", "cut", "hut", "dut" and "flo", "clo", "hlo", "dlo".
std::string rawPacketExtension(Flavour flavour);
std::string flowExtension(Flavour flavour);

// A new bundle name in `directory`: eight hexadecimal digits of `stamp`, a
// dot, the day of the week ("mo" ... "su") and the first of 0-9, a-z not
// taken there. Nothing when all 36 are taken.
std::optional<std::string> newBundleName(const std::string& directory, uint32_t stamp, const std::tm& now);

// Appends "^" and the absolute path of `file` as a line of the flow file and
// puts it on the disk; a line that cannot be written whole is taken out again.
bool appendFlowLine(const std::string& flowFile, const std::string& file);
// Appends the lines (paths with their marks) to the flow file in one write,
// as appendFlowLine does.
bool appendFlowLines(const std::string& flowFile, const std::vector<std::string>& lines);
// The lines of a flow file (or of a request file) without their line ends;
// none when it cannot be read.
std::vector<std::string> flowFileLines(const std::string& flowFile);
// True when a line of the flow file names `file` (with or without a mark).
bool flowLists(const std::string& flowFile, const std::string& file);

}  // namespace exchange
