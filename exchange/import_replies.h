// The reply links of imported mail, set once a run has stored its mail, one
// area at a time: a message answering another by its REPLY line gets the index
// link to the one whose MSGID that names (the first of the area that has it),
// and that one its link to its first answer, each only where none is, for all
// the area's messages (so a run stopped before its links were set leaves them
// to the next). Setting them again changes nothing; a link that cannot be
// written is left out (the discussion still reads by its MSGIDs).
//
// What is held while an area is linked: 8 bytes (48 bits of a digest and the
// number) for each of its messages and each answer not linked yet, of about
// 8,192 messages at a time: a larger area is read once for each share of the
// digests.
#pragma once

namespace msgbase {
struct Base;
}

namespace exchange {

// Links the messages of `area` with those they answer.
void linkImportedReplies(msgbase::Base& base, int area);

}  // namespace exchange
