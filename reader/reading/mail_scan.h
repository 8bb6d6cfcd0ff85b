// The personal-mail scan: the journal "DestPtr.Vyn" names the addressee, the
// area and the message number of every message written to the base. The scan
// reads it from the start and stops at the first record for the user whose
// message is neither deleted nor received. The viewer marks a message to
// the user received when it shows it, so each scan finds the next unread one.
#pragma once

#include <optional>
#include <string_view>

#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "reader/session/session.h"

namespace reader {

struct PersonalMessage {
  int area = 0;
  int message = 0;
  msgbase::IndexRecord index;
};

// The first message addressed to `name` (without regard to case) that is
// neither deleted nor received. Records that name an area or a message that no
// longer exists (the mail processor purges and renumbers areas) are passed
// over. A missing journal holds nothing.
std::optional<PersonalMessage> findPersonalMessage(msgbase::Base& base, std::string_view name);

// The "4" command: says whom it searches for, then makes the message found
// current (entering its area), or says that there is none and waits for a key.
void scanPersonalMail(Session& session);

}  // namespace reader
