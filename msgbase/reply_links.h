// The reply links of the index between messages of one area: a message's
// `replyTo` names the message it answers, and that message's `nextReply` its
// first answer. Links are only ever set where a record has none, so setting
// them again changes nothing; one that cannot be written is left out (the
// discussions still read by the MSGID and REPLY lines).
#pragma once

#include "msgbase/open_area.h"

namespace msgbase {

struct Base;

enum class ReplyLink { replyTo, nextReply };

// Sets one link of `message` to `to`, in its index record as it is on the disk
// now, under the area's lock, unless it has that link already; false when it
// was not set. Message 0 cannot be named by a link (0 is none).
bool setReplyLinkWhereNone(Base& base, OpenArea& area, int message, ReplyLink link, int to);

}  // namespace msgbase
