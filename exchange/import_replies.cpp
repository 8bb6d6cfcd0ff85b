#include "exchange/import_replies.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "exchange/text_parts.h"
#include "msgbase/area_msgids.h"
#include "msgbase/base_lock.h"
#include "msgbase/message_index.h"
#include "msgbase/reply_links.h"
#include "msgbase/threads.h"

namespace exchange {

namespace {

// The files are read in small blocks here: the import keeps its memory small.
constexpr size_t kBlockBytes = 16 * 1024;
// Messages linked in one reading of the area, at most about.
constexpr int kMessagesPerShare = 8192;

// A digest's top 48 bits and a message number in one word, so that words of
// one digest sort by number.
uint64_t entry(uint64_t digest, int message) { return (digest & ~uint64_t(0xFFFF)) | uint64_t(message); }
int messageOf(uint64_t word) { return int(word & 0xFFFF); }

// The links of the messages whose digests fall in one share of all digests
// (`share` of `shares`): a message and those answering it always fall in
// the same share.
void linkShare(msgbase::Base& base, int area, int count, uint64_t share, uint64_t shares) {
  std::vector<uint64_t> msgids;   // of every message
  std::vector<uint64_t> answers;  // the REPLY of each message without a replyTo link
  msgids.reserve(size_t(count) / shares + size_t(count) / (4 * shares) + 16);
  const auto mine = [&](uint64_t digest) { return (digest >> 16) % shares == share; };
  const msgbase::Outcome read = msgbase::forEachMessageIds(
      base, area,
      [&](int n, const msgbase::MessageIds& ids) {
        if (!ids.msgid.empty())
          if (const uint64_t d = msgbase::controlValueDigest(msgidKey(ids.msgid, ids.splitLine)); mine(d))
            msgids.push_back(entry(d, n));
        if (!ids.reply.empty() && ids.replyTo == 0)
          if (const uint64_t d = msgbase::controlValueDigest(ids.reply); mine(d)) answers.push_back(entry(d, n));
      },
      kBlockBytes);
  if (!read || answers.empty()) return;
  std::sort(msgids.begin(), msgids.end());
  msgbase::Result<msgbase::OpenArea> files = msgbase::OpenArea::open(base, area);
  if (!files) return;
  // One lock for all the links; each is set as its record is on the disk now.
  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base, area);
  if (!lock) return;
  for (uint64_t answer : answers) {  // in number order: a message's first answer links first
    const int child = messageOf(answer);
    const auto found = std::lower_bound(msgids.begin(), msgids.end(), entry(answer, 0));
    if (found == msgids.end() || (*found ^ answer) >> 16 != 0) continue;
    const int parent = messageOf(*found);
    if (parent == 0 || parent == child) continue;
    msgbase::setReplyLinkWhereNone(base, *files, child, msgbase::ReplyLink::replyTo, parent);
    msgbase::setReplyLinkWhereNone(base, *files, parent, msgbase::ReplyLink::nextReply, child);
  }
}

}  // namespace

void linkImportedReplies(msgbase::Base& base, int area) {
  const int count = std::max(0, msgbase::messageCountOf(base, area));
  // A large area is linked in shares, each read anew, so that what is held stays small.
  const uint64_t shares = uint64_t(count) / kMessagesPerShare + 1;
  for (uint64_t share = 0; share < shares; ++share) linkShare(base, area, count, share, shares);
}

}  // namespace exchange
