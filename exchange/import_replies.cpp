#include "exchange/import_replies.h"

#include "exchange/text_parts.h"
#include "msgbase/base_lock.h"
#include "msgbase/control_lines.h"
#include "msgbase/message_index.h"
#include "platform/dos_file.h"

namespace exchange {

namespace {

// Changes an index record as it is on the disk now, under the area's lock;
// `change` says whether it changed anything.
template <class Change>
void changeIndexRecord(msgbase::Base& base, msgbase::OpenArea& area, int message, Change change) {
  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base, area.number());
  if (!lock) return;
  msgbase::Result<msgbase::IndexRecord> record = area.currentIndexRecord(message);
  if (record && change(*record)) (void)area.rewriteIndexRecord(message, *record);
}

}  // namespace

AreaReplies AreaReplies::read(msgbase::Base& base, int area) {
  AreaReplies t;
  msgbase::Result<msgbase::OpenArea> reader = msgbase::OpenArea::open(base, area);
  // Fewer messages than the index holds: the area's files could not all be read.
  const int64_t indexed =
      platform::fileSize(msgbase::indexFileName(base, area)).value_or(0) / int64_t(msgbase::kIndexRecordSize);
  const int count = reader && reader->openFiles() ? reader->messageCount() : 0;
  t.incomplete_ = count < indexed;
  for (int n = 0; n < count; ++n) {
    msgbase::Result<msgbase::CompleteMessage> m = reader->storedMessage(n);
    if (!m) {
      t.incomplete_ = true;
      continue;
    }
    if (auto msgid = msgidKeyOf(m->text)) t.byMsgid_.emplace(std::move(*msgid), n);
    if (auto reply = msgbase::controlValue(m->text, "REPLY:"))
      if (m->replyTo == 0) t.waitingForParent_.emplace(std::string(*reply), n);
  }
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
    if (parent != byMsgid_.end() && parent->second > 0 && parent->second != number) {
      if (number > 0) changeIndexRecord(base, area, parent->second, [&](msgbase::IndexRecord& record) {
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
