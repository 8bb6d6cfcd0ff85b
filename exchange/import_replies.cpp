/*
 * Sets reply links from both sides with two maps, one from MSGIDs to message numbers and one from
 * awaited REPLY values to the messages waiting. The maps are filled from the stored messages; a
 * new message takes its own links before it is stored, and once numbered it updates the maps and
 * its neighbours' index records. Number 0 means no link, so message 0 is never linked to.
 */
#include "exchange/import_replies.h"

#include "exchange/text_parts.h"
#include "msgbase/area_msgids.h"
#include "msgbase/base_lock.h"

namespace exchange {

namespace {

// Changes an index record as it is on the disk now, under the area's lock;
// `change` says whether it changed anything.
template <class Change>
void changeIndexRecord(msgbase::Base& base, msgbase::OpenArea& area, int message, Change change) {
  // The record is read only once the lock is held, so a change made under it by another program is
  // not overwritten.
  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base, area.number());
  if (!lock) return;
  msgbase::Result<msgbase::IndexRecord> record = area.currentIndexRecord(message);
  if (record && change(*record)) (void)area.rewriteIndexRecord(message, *record);
}

}  // namespace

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
    // nextReply holds one number, so one waiting answer is enough; noteStored links them all back.
    auto child = waitingForParent_.find(msgid);
    if (child != waitingForParent_.end() && child->second > 0) message.nextReply = int16_t(child->second);
  }
}

void AreaReplies::noteStored(msgbase::Base& base, msgbase::OpenArea& area, const std::string& msgid,
                             const std::string& reply, int number) {
  if (!msgid.empty()) {
    byMsgid_.emplace(msgid, number);
    auto [first, last] = waitingForParent_.equal_range(msgid);
    for (auto it = first; it != last; ++it)
      if (number > 0) changeIndexRecord(base, area, it->second, [&](msgbase::IndexRecord& child) {
        if (child.replyTo != 0) return false;
        child.replyTo = int16_t(number);
        return true;
      });
    waitingForParent_.erase(msgid);
  }
  if (!reply.empty()) {
    auto parent = byMsgid_.find(reply);
    // A message answering its own MSGID finds itself here, as it was entered above, and must not
    // be linked to itself.
    if (parent != byMsgid_.end() && parent->second > 0 && parent->second != number) {
      if (number > 0) changeIndexRecord(base, area, parent->second, [&](msgbase::IndexRecord& record) {
        // The first answer keeps the link: with answers 2 and 5 to message 1, it stays 2.
        if (record.nextReply != 0) return false;
        record.nextReply = int16_t(number);
        return true;
      });
    } else {
      waitingForParent_.emplace(reply, number);
    }
  }
}

}  // namespace exchange
