// The station address that an area's messages carry: entry `akaIndex` of the
// node's addresses.
#pragma once

#include "msgbase/net_address.h"

namespace msgbase {

struct Base;

// The address entry of an area. An `akaIndex` beyond the ten entries (a damaged
// area record) falls back to the main address, entry 0, rather than reading
// past the table.
const AddressEntry& areaAka(Base& base, int area);

}  // namespace msgbase
