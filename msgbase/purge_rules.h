// Which messages of an area a purge removes, and how the numbers of those it
// keeps change.
//
// A message is kept whatever the limits say when it is locked, or when it was
// written here and still waits to be sent (an area that sends mail: netmail,
// or echomail linked to a friend). Otherwise it goes when it is deleted, when
// it was received and the area kills received mail, or when its date is more
// than the area's maxDays days before today; then, while more than maxMessages
// remain, the oldest (the lowest numbers) go. A limit of 0 or less is no limit;
// a message whose date cannot be read is not old.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "msgbase/message_index.h"

namespace msgbase {

enum class Removal : uint8_t { kept, deleted, received, old, overCount };

// What the rules know of one message.
struct PurgeCandidate {
  IndexRecord index;
  uint16_t attributes = 0;   // its MessageAttributes
  std::optional<long> day;   // of its date text
};

struct PurgeLimits {
  int maxMessages = 0;
  int maxDays = 0;
  bool killReceived = false;
  bool sendsMail = false;  // netmail, or echomail linked to a friend
};

// The fate of every message, in message order.
std::vector<Removal> choosePurge(const std::vector<PurgeCandidate>& messages, const PurgeLimits& limits, long today);

// Renumbering after a purge: message n keeps number newNumber[n], -1 when it
// is removed.
class Renumbering {
 public:
  explicit Renumbering(const std::vector<Removal>& fates);

  int oldCount() const { return int(newNumber_.size()); }
  int newCount() const { return kept_; }
  // The new number of message n, or nothing when it is removed or never existed.
  std::optional<int> of(int message) const;
  // A reply link: the new number of its target, 0 ("none") when the target is
  // removed, outside the area or becomes message 0, which no link can name.
  int16_t link(int16_t target) const;
  // A last-read pointer: the message itself when kept, else the nearest kept
  // message before it (0 when there is none), so no message after it is
  // skipped; a pointer past the end stays as far past the new end; a negative
  // pointer is left as it is.
  int16_t lastRead(int16_t pointer) const;

 private:
  std::vector<int> newNumber_;
  std::vector<int> keptBefore_;  // kept messages below n, for n up to oldCount
  int kept_ = 0;
};

}  // namespace msgbase
