// Unread mail by the user's last-read pointers: how many messages of an area
// lie after the pointer, the next area that holds such messages, and the
// catch-up that puts the pointer on an area's last message.
#pragma once

#include <optional>

#include "reader/session/session.h"

namespace reader {

// The user keeps last-read pointers only when known and one of the eight
// users of the node configuration.
bool userKeepsPointers(const Session& session);
// True when the user keeps pointers; otherwise says that the user is not
// enabled to the command and waits for a key or click.
bool requirePointerUser(Session& session);

// The messages of `area` after the user's stored last-read pointer (all of
// them for a pointer before the first); 0 when the user keeps no pointers.
int newMessageCount(Session& session, int area);

// The first area after the current one, in table order and wrapping round,
// that is defined and holds new messages; nothing when no other area does.
std::optional<int> nextAreaWithNewMail(Session& session);

// Asks whether every message of the current area is to count as read; on yes
// stores the last message as the user's last-read pointer and makes it the
// current message. False when the user said no, the area is empty or the
// pointers are busy; the caller beeps or says why as it sees fit.
bool catchUpArea(Session& session);

}  // namespace reader
