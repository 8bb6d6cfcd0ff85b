// The MSGID and REPLY values of every message of an area, read in one pass:
// what the thread view, the reply links of imported and written mail and the
// import's look-ups of stored MSGIDs are made of.
//
// The index is read whole, the text file ahead in large blocks, and each
// record decoded from those blocks in place; a packed text is unpacked only as
// far as the control lines that start it go (however long that block is;
// after an AREA line that opens the text, as bad mail keeps it). A
// MSGID or REPLY counts when it is a control line of that leading block ("\x01"
// and the keyword at a line start; the first of each keyword), its value as
// controlLineValue gives it; so does the SPLIT line that marks a part of a
// long text, whole. A message whose record cannot be decoded (its
// offset past the file, the file ending inside its header texts, a text
// stored in an unknown way, an index record the file no longer holds) is
// marked unreadable: what it holds is not known.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "msgbase/result.h"

namespace msgbase {

struct Base;

struct MessageIds {
  int16_t replyTo = 0;    // of the index record; 0 for none
  int16_t nextReply = 0;  // of the index record; 0 for none
  bool unreadable = false;
  std::string_view msgid;  // empty for none
  std::string_view reply;  // empty for none
  std::string_view splitLine;  // the first SPLIT control line without its 0x01; empty for none
};

// Calls `each(message, ids)` for every message of `area` in number order, up to
// the last number a message can have; the values are valid during the call.
// Refuses an area that does not exist, an index that is there but cannot be
// opened, and a text file that cannot be opened while the index holds
// messages ("Quorvex corrupted!").
Outcome forEachMessageIds(Base& base, int area, const std::function<void(int, const MessageIds&)>& each);

}  // namespace msgbase
