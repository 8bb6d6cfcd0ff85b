#include "exchange/import_replies.h"

#include "exchange/text_parts.h"
#include "msgbase/area_msgids.h"
#include "msgbase/reply_links.h"

namespace exchange {

AreaReplies AreaReplies::read(msgbase::Base& base, int area) {
  AreaReplies t;
  const msgbase::Outcome read = msgbase::forEachMessageIds(base, area, [&t](int n, const msgbase::MessageIds& ids) {
    t.incomplete_ = t.incomplete_ || ids.unreadable;
    if (!ids.msgid.empty()) t.byMsgid_.emplace(msgidKey(ids.msgid, ids.splitLine), n);
    if (!ids.reply.empty() && ids.replyTo == 0) t.waitingForParent_.emplace(std::string(ids.reply), n);
  });
  if (!read) t.incomplete_ = true;
  return t;
}

void AreaReplies::linkNew(const std::string& msgid, const std::string& reply, msgbase::CompleteMessage& message) const {
  if (!reply.empty()) {
    auto parent = byMsgid_.find(reply);
    if (parent != byMsgid_.end() && parent->second > 0) message.replyTo = int16_t(parent->second);
  }
  if (!msgid.empty()) {
    auto child = waitingForParent_.find(msgid);
    if (child != waitingForParent_.end() && child->second > 0) message.nextReply = int16_t(child->second);
  }
}

void AreaReplies::noteStored(msgbase::Base& base, msgbase::OpenArea& area, const std::string& msgid,
                             const std::string& reply, int number) {
  using msgbase::ReplyLink;
  if (!msgid.empty()) {
    byMsgid_.emplace(msgid, number);
    auto [first, last] = waitingForParent_.equal_range(msgid);
    for (auto it = first; it != last; ++it) msgbase::setReplyLinkWhereNone(base, area, it->second, ReplyLink::replyTo, number);
    waitingForParent_.erase(msgid);
  }
  if (!reply.empty()) {
    auto parent = byMsgid_.find(reply);
    if (parent != byMsgid_.end() && parent->second > 0 && parent->second != number)
      msgbase::setReplyLinkWhereNone(base, area, parent->second, ReplyLink::nextReply, number);
    else
      waitingForParent_.emplace(reply, number);
  }
}

}  // namespace exchange
