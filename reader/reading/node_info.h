// What the compiled nodelist holds of a message's sender: the system, its
// place, its sysop and flags, in a box over the viewer until a key or click.
#pragma once

#include "msgbase/net_address.h"
#include "reader/session/session.h"

namespace reader {

// A point the nodelist does not list is shown by its node's entry. Says so
// when the address is not listed, or no nodelist was compiled.
void showNodeInfo(Session& session, const msgbase::NetAddress& address);

}  // namespace reader
