// Handing a composed message to the base's writer.
#pragma once

#include <string>

#include "reader/compose/composed_message.h"
#include "reader/session/session.h"

namespace reader {

enum class StoreResult { stored, tooLong, areaFull, writeFailed };

// The tearline text the reader names itself with, or empty when the base's
// own tearline is wanted (by `tearlineStyle`).
std::string programText(const ReaderConfig& config);

// Stores the body of "MsgTmp" with the header of `message`, quietly: a new
// message, or in place of message `slot`. The Sent bit is never stored.
StoreResult storeComposedMessage(Session& session, const ComposedMessage& message, int slot);

}  // namespace reader
