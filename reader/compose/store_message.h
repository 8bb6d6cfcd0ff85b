// Handing a composed message to the base's writer.
#pragma once

#include <string>

#include "reader/compose/composed_message.h"
#include "reader/session/session.h"

namespace reader {

// What became of a message handed to the base. Every refusal leaves the base
// and "MsgTmp" as they were.
enum class StoreResult {
  stored,
  tooLong,         // with the lines the writer adds, more than a message holds
  areaFull,        // the area numbers no more messages, or its text file is full
  unreadableText,  // "MsgTmp" is gone or cannot be read
  writeFailed,     // the area files could not be opened, created or written
};

// The tearline text the reader names itself with, or empty when the base's
// own tearline is wanted (by `tearlineStyle`).
std::string programText(const ReaderConfig& config);

// Stores the body of "MsgTmp" with the header of `message`, quietly: a new
// message, or in place of message `slot`. The Sent bit is never stored.
// Nothing is stored on a refusal.
StoreResult storeComposedMessage(Session& session, const ComposedMessage& message, int slot);

}  // namespace reader
