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
// the messages' room or more: one array, no allocation per message. A slot is
// one word, so that the table of a full area stays at half a megabyte: the top
// 48 bits of the digest and the message's number + 1 in the low 16 (0 is a free
// slot); a slot whose bits match is the digest's when the message's own
// digest is.
class FirstOfDigest {
 public:
  FirstOfDigest(std::span<const ThreadLinks> links, size_t count)
      : links_(links), slots_(std::bit_ceil(2 * count + 2), 0) {}

  // Keeps the message that came first.
  void add(uint64_t digest, int message) {
    uint64_t& slot = slotOf(digest);
    if (slot == 0) slot = (digest & kDigestBits) | uint64_t(message + 1);
  }
  // The message, or -1.
  int find(uint64_t digest) { return int(slotOf(digest) & kMessageBits) - 1; }

 private:
  static constexpr uint64_t kMessageBits = 0xFFFF;
  static constexpr uint64_t kDigestBits = ~kMessageBits;
  static_assert(kMaxMessagesPerArea < kMessageBits);

  uint64_t& slotOf(uint64_t digest) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t((digest * 0x9E3779B97F4A7C15ull) >> 32) & mask;; i = (i + 1) & mask) {
      const uint64_t slot = slots_[i];
      if (slot == 0) return slots_[i];
      if ((slot & kDigestBits) == (digest & kDigestBits) && links_[(slot & kMessageBits) - 1].msgid == digest)
        return slots_[i];
    }
  }
  std::span<const ThreadLinks> links_;
  std::vector<uint64_t> slots_;
};

}  // namespace

uint64_t controlValueDigest(std::string_view value) {
  if (value.empty()) return 0;
  // Eight characters a step, each step a multiply and a shift, and a final mix
  // of every bit into every other: two MSGIDs of a base differ in their digests
  // as surely as with a character-wise hash, in an eighth of the steps.
  const size_t size = value.size();
  uint64_t digest = 0x9E3779B97F4A7C15ull ^ size;
  const auto step = [&digest](uint64_t word) {
    digest = (digest ^ word) * 0xFF51AFD7ED558CCDull;
    digest ^= digest >> 32;
  };
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, value.data() + at, 8);
    step(word);
  }
  if (const size_t rest = size - at) {
    // The last characters as the low bytes of a word, zeros above them: on a
    // little-endian machine the eight bytes that end the value, shifted down,
    // which costs no copy of a varying length.
    uint64_t word = 0;
    if (std::endian::native == std::endian::little && size >= 8) {
      std::memcpy(&word, value.data() + size - 8, 8);
      word >>= 8 * (8 - rest);
    } else {
      std::memcpy(&word, value.data() + at, rest);
    }
    step(word);
  }
  digest *= 0xC4CEB9FE1A85EC53ull;
  digest ^= digest >> 29;
  return digest ? digest : 1;
}

std::vector<ThreadRow> threadOrder(std::span<const ThreadLinks> links) {
  // Rows are numbered as messages are: links past the last number are left out.
  const int count = int(std::min(links.size(), size_t(kMaxMessagesPerArea)));
  FirstOfDigest byMsgid{links, size_t(count)};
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
  // A tree under a message that answers none: no message of it can be met
  // twice, so it is walked with the answers still to go on each level of the
  // path from its root, one entry a level.
  struct Level {
    int next, end;  // into children
  };
  std::vector<Level> path;
  auto placeRootTree = [&](int root) {
    order.push_back({int16_t(root), 0});
    placed[size_t(root)] = 1;
    path.assign(1, {firstChild[size_t(root)], firstChild[size_t(root) + 1]});
    while (!path.empty()) {
      Level& level = path.back();
      if (level.next == level.end) {
        path.pop_back();
        continue;
      }
      const int m = children[size_t(level.next++)];
      order.push_back({int16_t(m), int(path.size())});
      placed[size_t(m)] = 1;
      if (firstChild[size_t(m)] != firstChild[size_t(m) + 1])
        path.push_back({firstChild[size_t(m)], firstChild[size_t(m) + 1]});
    }
  };
  // The rest hang on circles of links, where a message can come round again.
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
    if (parent[size_t(m)] < 0) placeRootTree(m);
  // What is left hangs on a circle of links: each unplaced one starts a tree.
  for (int m = 0; m < count; ++m)
    if (!placed[size_t(m)]) placeTree(m);
  return order;
}

}  // namespace msgbase
