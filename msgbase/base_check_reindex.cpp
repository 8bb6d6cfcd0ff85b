#include "msgbase/base_check_reindex.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace msgbase {
namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// The unindexed texts and which of them a replaced message has claimed.
class Claims {
 public:
  explicit Claims(const std::vector<UnindexedRecord>& texts) : texts_(texts), claimed_(texts.size(), false) {}

  // Claims an unclaimed text lying after `after` (kNone: from the start) and
  // before `before`: the first addressed to `name`, or the first when no name
  // is given.
  std::optional<size_t> claim(size_t after, size_t before, const std::string* name) {
    auto first = after == kNone ? texts_.begin()
                                : std::upper_bound(texts_.begin(), texts_.end(), after,
                                                   [](size_t o, const UnindexedRecord& t) { return o < t.offset; });
    std::optional<size_t> chosen;
    for (auto t = first; t != texts_.end() && t->offset < before; ++t) {
      const size_t i = size_t(t - texts_.begin());
      if (!claimed_[i] && (!name || t->toName == *name)) {
        chosen = i;
        break;
      }
    }
    if (chosen) claimed_[*chosen] = true;
    return chosen;
  }

  bool claimed(size_t i) const { return claimed_[i]; }

  // Claims every unclaimed text with these header texts; their offsets, in file order.
  std::vector<size_t> claimSameHeader(const std::string& headerTexts) {
    std::vector<size_t> offsets;
    if (headerTexts.empty()) return offsets;
    for (size_t i = 0; i < texts_.size(); ++i)
      if (!claimed_[i] && texts_[i].headerTexts == headerTexts) {
        claimed_[i] = true;
        offsets.push_back(texts_[i].offset);
      }
    return offsets;
  }

 private:
  const std::vector<UnindexedRecord>& texts_;
  std::vector<bool> claimed_;
};

}  // namespace

Reindexing planReindexing(const std::vector<IndexedText>& indexed, const std::vector<UnindexedRecord>& unindexed,
                          int maxMessages) {
  const size_t n = indexed.size();
  Claims claims(unindexed);
  // The texts that carry a message's own header texts are its own.
  std::vector<std::vector<size_t>> sameHeader(n);
  for (size_t i = 0; i < n; ++i) sameHeader[i] = claims.claimSameHeader(indexed[i].headerTexts);
  // How many older texts each message left: a journal naming it more than
  // once, or its text lying behind that of a message numbered after it; those
  // with its own header texts are already its own.
  std::vector<size_t> olderTexts(n, 0);
  std::vector<bool> replaced(n, false);
  size_t laterMin = kNone;
  for (size_t i = n; i-- > 0;) {
    const size_t journalled = indexed[i].journalNames.size();
    const size_t left = std::max<size_t>(journalled > 1 ? journalled - 1 : 0, indexed[i].offset > laterMin ? 1 : 0);
    olderTexts[i] = left > sameHeader[i].size() ? left - sameHeader[i].size() : 0;
    replaced[i] = left > 0 || !sameHeader[i].empty();
    laterMin = std::min(laterMin, indexed[i].offset);
  }
  // The first text of a message lies before the present text of every later
  // message that was never replaced.
  std::vector<size_t> laterUnreplaced(n + 1, kNone);
  for (size_t i = n; i-- > 0;)
    laterUnreplaced[i] = std::min(laterUnreplaced[i + 1], replaced[i] ? kNone : indexed[i].offset);

  // The place of each message's first text, in number order.
  std::vector<size_t> firstText(n);
  size_t earlier = kNone;  // the last first text of the messages before
  for (size_t i = 0; i < n; ++i) {
    const IndexedText& message = indexed[i];
    firstText[i] = message.offset;
    if (!sameHeader[i].empty()) {
      // Its first text is the earliest of its own; any other older texts lie
      // between that and its present one.
      firstText[i] = std::min(message.offset, sameHeader[i].front());
      for (size_t store = 0; store < olderTexts[i]; ++store) claims.claim(firstText[i], message.offset, nullptr);
    } else if (olderTexts[i]) {
      // A journal that names the message more than once tells the addressee
      // of each of its texts; with fewer records the order alone tells.
      const std::vector<std::string>& names = message.journalNames;
      auto nameOf = [&](size_t store) { return names.size() > 1 && store < names.size() ? &names[store] : nullptr; };
      const size_t before = std::min(message.offset, laterUnreplaced[i + 1]);
      if (std::optional<size_t> first = claims.claim(earlier, before, nameOf(0))) {
        firstText[i] = unindexed[*first].offset;
        for (size_t store = 1; store < olderTexts[i]; ++store) claims.claim(firstText[i], message.offset, nameOf(store));
      } else {
        continue;  // its first text is not among them: the present one tells nothing of its place
      }
    }
    earlier = earlier == kNone ? firstText[i] : std::max(earlier, firstText[i]);
  }

  // An unclaimed text goes before the first message from which on every first
  // text lies after it.
  std::vector<size_t> laterFirstMin(n + 1, kNone);
  for (size_t i = n; i-- > 0;) laterFirstMin[i] = std::min(laterFirstMin[i + 1], firstText[i]);
  Reindexing plan;
  const size_t room = size_t(std::max(maxMessages - int(n), 0));
  std::vector<size_t> placeOf;  // of each text indexed again: the index of the message it goes before
  for (size_t t = 0; t < unindexed.size() && plan.indexedAgain.size() < room; ++t) {
    if (claims.claimed(t)) continue;
    const size_t place = size_t(std::partition_point(laterFirstMin.begin(), laterFirstMin.end() - 1,
                                                     [&](size_t m) { return m < unindexed[t].offset; }) -
                                laterFirstMin.begin());
    placeOf.push_back(place);
    plan.indexedAgain.push_back({t, int(place + plan.indexedAgain.size())});
  }
  plan.keptNumber.resize(n);
  size_t before = 0;  // texts indexed again that go before message i
  for (size_t i = 0; i < n; ++i) {
    while (before < placeOf.size() && placeOf[before] <= i) ++before;
    plan.keptNumber[i] = int(i + before);
  }
  plan.count = int(n + plan.indexedAgain.size());
  return plan;
}

}  // namespace msgbase
