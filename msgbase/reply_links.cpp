/*
 * Fills an empty reply link by reading, checking and rewriting the index record under a single
 * hold of the area's lock.
 */
#include "msgbase/reply_links.h"

#include "msgbase/base_lock.h"

namespace msgbase {

bool setReplyLinkWhereNone(Base& base, OpenArea& area, int message, ReplyLink link, int to) {
  if (to <= 0 || to == message) return false;
  Result<BaseLock> lock = lockArea(base, area.number());
  if (!lock) return false;
  Result<IndexRecord> record = area.currentIndexRecord(message);
  if (!record) return false;
  // Refers into the local copy, so the record's other fields are written back as read.
  int16_t& field = link == ReplyLink::replyTo ? record->replyTo : record->nextReply;
  if (field != 0) return false;
  field = int16_t(to);
  return area.rewriteIndexRecord(message, *record).ok();
}

}  // namespace msgbase
