/*
 * Sorts messages into kept and removed, then works out what that does to their numbers.
 * choosePurge gives one fate per message, in message order, and Renumbering reads that list to map
 * old numbers to new ones for reply links and last-read pointers. Both work only on the values
 * passed in and touch no file.
 */
#include "msgbase/purge_rules.h"

namespace msgbase {
namespace {

bool locked(const PurgeCandidate& m) {
  return (m.index.status & kStatusLocked) || (m.attributes & kAttrLocked);
}

bool waitingToBeSent(const PurgeCandidate& m, const PurgeLimits& limits) {
  return limits.sendsMail && (m.attributes & kAttrLocal) && !(m.attributes & kAttrSent) &&
         !(m.index.status & kStatusSent);
}

}  // namespace

std::vector<Removal> choosePurge(const std::vector<PurgeCandidate>& messages, const PurgeLimits& limits, long today) {
  std::vector<Removal> fates(messages.size(), Removal::kept);
  // An ordinary message is also marked kept, so those the count limit may not take need a mark of
  // their own.
  std::vector<bool> exempt(messages.size(), false);
  int remaining = 0;
  for (size_t n = 0; n < messages.size(); ++n) {
    const PurgeCandidate& m = messages[n];
    // The order decides: a lock beats deletion, but deletion beats waiting to be sent.
    if (locked(m)) {
      exempt[n] = true;
    } else if (m.index.status & kStatusDeleted) {
      fates[n] = Removal::deleted;
    } else if (waitingToBeSent(m, limits)) {
      exempt[n] = true;
    } else if (limits.killReceived && (m.index.status & kStatusReceived)) {
      fates[n] = Removal::received;
    } else if (limits.maxDays > 0 && m.day && today - *m.day > limits.maxDays) {
      fates[n] = Removal::old;
    }
    // Exempt messages count too, so they use up places under maxMessages.
    if (fates[n] == Removal::kept) ++remaining;
  }
  if (limits.maxMessages > 0)
    for (size_t n = 0; n < messages.size() && remaining > limits.maxMessages; ++n)
      if (fates[n] == Removal::kept && !exempt[n]) {
        fates[n] = Removal::overCount;
        --remaining;
      }
  return fates;
}

Renumbering::Renumbering(const std::vector<Removal>& fates) : newNumber_(fates.size(), -1) {
  keptBefore_.reserve(fates.size() + 1);
  for (size_t n = 0; n < fates.size(); ++n) {
    keptBefore_.push_back(kept_);
    if (fates[n] == Removal::kept) newNumber_[n] = kept_++;
  }
  keptBefore_.push_back(kept_);
}

std::optional<int> Renumbering::of(int message) const {
  if (message < 0 || message >= oldCount() || newNumber_[size_t(message)] < 0) return std::nullopt;
  return newNumber_[size_t(message)];
}

int16_t Renumbering::link(int16_t target) const {
  std::optional<int> n = of(target);
  return n ? int16_t(*n) : int16_t(0);
}

int16_t Renumbering::lastRead(int16_t pointer) const {
  if (pointer < 0) return pointer;
  if (pointer >= oldCount()) return int16_t(newCount() + (pointer - oldCount()));
  if (std::optional<int> n = of(pointer)) return int16_t(*n);
  // With fates deleted, kept, old, pointer 2 has one kept message before it and becomes 0.
  const int before = keptBefore_[size_t(pointer)];
  return int16_t(before > 0 ? before - 1 : 0);
}

}  // namespace msgbase
