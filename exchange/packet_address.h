// Whether a packet is addressed to this station, by its header.
#pragma once

#include "exchange/packet.h"

namespace msgbase {
struct Base;
}

namespace exchange {

// True when the header's destination is one of the station's addresses, as
// isOurAddress takes them (a zone of 0 matches any zone, a point may be named
// by its fake net), and a type-2.2 header's domain, when it has one, is that
// of one of the addresses (on the 8 characters its field holds, without regard
// to case) or some address has no domain.
bool packetIsForUs(const msgbase::Base& base, const PacketHeader& header);

}  // namespace exchange
