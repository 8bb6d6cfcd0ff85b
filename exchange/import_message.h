// One message of an incoming packet made ready for the base: the area it goes
// to, its text converted to the base's code page, its header and index record.
//
// Echomail (a text beginning "AREA:TAG") goes to the area of that tag, without
// regard to case, with the AREA line removed and SEEN-BY and PATH kept; the
// area must be linked to the friend that sent the packet. Netmail for one of
// the station's addresses goes to "#NETMAIL" with its INTL, FMPT and TOPT lines
// (an INTL line is added when the zones differ and the message has none).
// Mail for an unknown or unlinked area, and netmail for another system, goes
// to the bad-mail area "#BAD" as it came, AREA line included; but echomail
// from the boss (friend 0) set to make areas names the unknown tag in
// `newArea`, and is prepared again once the importer has made the area
// (new_area.h). A text longer than a message of the base holds is stored in
// parts that each read as a message (text_parts.h), subjects marked.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exchange/packet.h"
#include "exchange/peers.h"
#include "msgbase/outgoing_message.h"

namespace msgbase {
struct Base;
}

namespace exchange {

// The tag of the area that takes mail no other area takes.
constexpr const char* kBadMailTag = "#BAD";

struct AreaDirectory {
  std::map<std::string, int> echomailByTag;  // upper-case tags
  int netmail = -1;
  int bad = -1;
};
AreaDirectory loadAreaDirectory(msgbase::Base& base);

struct PreparedMessage {
  int area = -1;           // -1: no area takes it (no bad-mail area either)
  bool bad = false;        // goes to the bad-mail area
  std::string reason;      // why it is bad mail
  std::string newArea;     // bad mail for lack of an area that the sender's echomail makes: its tag
  std::string msgid;       // its MSGID value as msgidKeyOf gives it, or empty
  std::string reply;       // its REPLY value, or empty
  bool personal = false;   // addressed to one of the station's users
  size_t standIns = 0;     // characters the base's code page lacks
  std::vector<msgbase::CompleteMessage> parts;  // more than one for a text longer than a message holds
};

PreparedMessage prepareMessage(msgbase::Base& base, const AreaDirectory& areas, const PacketHeader& header,
                               const Peer& sender, const PackedMessage& message);

// True when `address` is one of the station's addresses (a zone of 0 in it
// matches any zone), or a point's address in its fake-net form.
bool isOurAddress(const msgbase::Base& base, const msgbase::NetAddress& address);

}  // namespace exchange
