// The reply links of imported mail within one area. A new message answering
// another by its REPLY line gets the index link to the one whose MSGID that
// names, and that one its link to the answer; a message whose parent comes
// later waits for it. The MSGIDs read here (by msgbase's one reader of an
// area's MSGIDs, area_msgids.h) also tell dupes.
#pragma once

#include <string>
#include <unordered_map>

#include "msgbase/open_area.h"
#include "msgbase/outgoing_message.h"

namespace msgbase {
struct Base;
}

namespace exchange {

class AreaReplies {
 public:
  // The MSGIDs and the unanswered REPLYs of the area's messages.
  static AreaReplies read(msgbase::Base& base, int area);

  // A message of the area could not be read: a MSGID not found may be there.
  bool incomplete() const { return incomplete_; }
  bool holdsMsgid(const std::string& msgid) const { return byMsgid_.count(msgid) > 0; }
  // The links a new message with these MSGID and REPLY values gets from the
  // messages already there.
  void linkNew(const std::string& msgid, const std::string& reply, msgbase::CompleteMessage& message) const;
  // Once it is stored as `number`: the links of the messages around it, each
  // set only where none is, so doing it again changes nothing. A link that
  // cannot be written is left out: the thread still reads by its MSGIDs.
  void noteStored(msgbase::Base& base, msgbase::OpenArea& area, const std::string& msgid, const std::string& reply,
                  int number);

 private:
  std::unordered_map<std::string, int> byMsgid_;
  std::unordered_multimap<std::string, int> waitingForParent_;  // REPLY value -> message without a replyTo link
  bool incomplete_ = false;
};

}  // namespace exchange
