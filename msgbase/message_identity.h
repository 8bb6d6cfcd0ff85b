// Finding a message again after another program renumbered its area.
//
// A purge removes messages and numbers the rest anew; an import or a post
// adds messages after the last; a repair may index a record in between. A
// program holding a message number (the reader at the message it shows) keeps
// the message's identity too: the header texts of its text record (date,
// addressee, sender, subject), which no renumbering changes. When the area's
// files changed, the message is looked for by that identity, at its old number
// first and then ever farther from it, so that of two messages alike the one
// nearest its old place is taken.
#pragma once

#include <optional>
#include <string>

namespace msgbase {

struct Base;

struct MessageIdentity {
  std::string date, toName, fromName, subject;
  bool operator==(const MessageIdentity&) const = default;
};

// The identity of message `message` of `area`; nothing when the area has no
// such message or its text record cannot be read.
std::optional<MessageIdentity> identityOf(Base& base, int area, int message);

// The number the message with `identity` has now, the nearest to `oldNumber`
// when several have it; nothing when no message of the area has it.
std::optional<int> findMessage(Base& base, int area, const MessageIdentity& identity, int oldNumber);

}  // namespace msgbase
