#include "msgbase/threads.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "msgbase/record_append.h"

namespace msgbase {
namespace {

// The first message of each MSGID digest, in an open-addressed table of twice
// the messages' room or more: one array, no allocation per message.
class FirstOfDigest {
 public:
  explicit FirstOfDigest(size_t count) : slots_(std::bit_ceil(2 * count + 2)) {}

  // Keeps the message that came first.
  void add(uint64_t digest, int message) {
    Slot& slot = slotOf(digest);
    if (slot.digest == 0) slot = {digest, message};
  }
  // The message, or -1.
  int find(uint64_t digest) { return slotOf(digest).message; }

 private:
  struct Slot {
    uint64_t digest = 0;  // 0 is no digest: the slot is free
    int message = -1;
  };
  Slot& slotOf(uint64_t digest) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t((digest * 0x9E3779B97F4A7C15ull) >> 32) & mask;; i = (i + 1) & mask)
      if (slots_[i].digest == digest || slots_[i].digest == 0) return slots_[i];
  }
  std::vector<Slot> slots_;
};

}  // namespace

uint64_t controlValueDigest(std::string_view value) {
  if (value.empty()) return 0;
  // Eight characters a step, each step a multiply and a shift, and a final mix
  // of every bit into every other: two MSGIDs of a base differ in their digests
  // as surely as with a character-wise hash, in an eighth of the steps.
  uint64_t digest = 0x9E3779B97F4A7C15ull ^ value.size();
  for (size_t at = 0; at < value.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, value.data() + at, std::min<size_t>(8, value.size() - at));
    digest = (digest ^ word) * 0xFF51AFD7ED558CCDull;
    digest ^= digest >> 32;
  }
  digest *= 0xC4CEB9FE1A85EC53ull;
  digest ^= digest >> 29;
  return digest ? digest : 1;
}

std::vector<ThreadRow> threadOrder(std::span<const ThreadLinks> links) {
  // Rows are numbered as messages are: links past the last number are left out.
  const int count = int(std::min(links.size(), size_t(kMaxMessagesPerArea)));
  FirstOfDigest byMsgid{size_t(count)};
  for (int m = 0; m < count; ++m)
    if (links[size_t(m)].msgid) byMsgid.add(links[size_t(m)].msgid, m);

  std::vector<int> parent(static_cast<size_t>(count), -1);
  for (int m = 0; m < count; ++m) {
    const ThreadLinks& l = links[size_t(m)];
    if (l.replyTo > 0 && l.replyTo < count && l.replyTo != m) {
      parent[size_t(m)] = l.replyTo;
    } else if (l.replyMsgid) {
      const int found = byMsgid.find(l.replyMsgid);
      if (found >= 0 && found != m) parent[size_t(m)] = found;
    }
  }
  // Answers in number order: a count per parent, then the children in one array.
  std::vector<int> firstChild(size_t(count) + 1, 0);
  for (int p : parent)
    if (p >= 0) ++firstChild[size_t(p) + 1];
  for (int m = 0; m < count; ++m) firstChild[size_t(m) + 1] += firstChild[size_t(m)];
  std::vector<int> children(static_cast<size_t>(firstChild[size_t(count)]));
  std::vector<int> filled(firstChild.begin(), firstChild.end() - 1);
  for (int m = 0; m < count; ++m)
    if (parent[size_t(m)] >= 0) children[size_t(filled[size_t(parent[size_t(m)])]++)] = m;

  std::vector<ThreadRow> order;
  order.reserve(size_t(count));
  std::vector<uint8_t> placed(size_t(count), 0);
  std::vector<ThreadRow> stack;
  auto placeTree = [&](int root) {
    stack.push_back({int16_t(root), 0});
    while (!stack.empty()) {
      const ThreadRow row = stack.back();
      stack.pop_back();
      if (placed[size_t(row.message)]) continue;
      placed[size_t(row.message)] = 1;
      order.push_back(row);
      const int m = row.message;
      for (int c = firstChild[size_t(m) + 1]; c-- > firstChild[size_t(m)];)
        if (!placed[size_t(children[size_t(c)])]) stack.push_back({int16_t(children[size_t(c)]), row.depth + 1});
    }
  };
  for (int m = 0; m < count; ++m)
    if (parent[size_t(m)] < 0) placeTree(m);
  // What is left hangs on a circle of links: each unplaced one starts a tree.
  for (int m = 0; m < count; ++m)
    if (!placed[size_t(m)]) placeTree(m);
  return order;
}

}  // namespace msgbase
