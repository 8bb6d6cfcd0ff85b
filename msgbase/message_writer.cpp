/*
 * Stores one message by reading its body, building the complete message and appending its encoded
 * record to the area. Each step returns a Result, and storeMessage hands the first refusal back
 * before the next step runs. An answer to another message is looked up, appended and linked while
 * one lock on the area is held.
 */
#include "msgbase/message_writer.h"

#include <cstdio>
#include <optional>

#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/message_identity.h"
#include "msgbase/open_area.h"
#include "msgbase/reply_links.h"
#include "msgbase/record_encoding.h"

namespace msgbase {
namespace {

// The number the message a new one answers has now; -1 when it is gone.
int answeredMessage(Base& base, const MessageToWrite& message) {
  const bool held = message.answers < messageCountOf(base, message.area);
  if (!message.answersIdentity) return held ? message.answers : -1;
  // The number may belong to another message by now, so it counts only while the identity still
  // matches; otherwise the identity is searched for.
  if (held && identityOf(base, message.area, message.answers) == message.answersIdentity) return message.answers;
  return findMessage(base, message.area, *message.answersIdentity, message.answers).value_or(-1);
}

}  // namespace

Result<int> storeMessage(Base& base, const MessageToWrite& message, int slot) {
  if (Outcome exists = checkArea(base, message.area); !exists) return exists.refusal();
  size_t standIns = 0;
  Result<std::string> body = readOutgoingBody(base, message.textFile, message.fileCharset, &standIns);
  if (!body) return body.refusal();
  Result<CompleteMessage> complete = buildOutgoingMessage(base, message, std::move(body).value());
  if (!complete) return complete.refusal();
  // The answered message is found and linked under the lock the append takes too.
  std::optional<BaseLock> lock;
  int answered = -1;
  // When the lock is refused, answered stays -1 and the message is stored all the same, without
  // links.
  if (message.answers >= 0 && slot == -1)
    if (Result<BaseLock> held = lockArea(base, message.area)) {
      lock.emplace(std::move(held).value());
      answered = answeredMessage(base, message);
    }
  if (answered > 0) complete->replyTo = int16_t(answered);
  AppendPlace place;
  place.slot = slot;
  place.beforeWriting = [&](int number) {
    if (standIns == 1) std::fprintf(base.out, "1 character could not be kept: shown as ?\n");
    if (standIns > 1) std::fprintf(base.out, "%zu characters could not be kept: shown as ?\n", standIns);
    if (!message.quiet) std::fprintf(base.out, "Saving %s as message #%d\n", message.textFile.c_str(), number);
  };
  Result<int> stored = appendRecord(base, message.area, encodeRecord(*complete), place);
  // The link back needs the new message's number, so it comes after the append; failing to open
  // the area here leaves the message stored.
  if (stored && answered > 0)
    if (Result<OpenArea> area = OpenArea::open(base, message.area))
      setReplyLinkWhereNone(base, *area, answered, ReplyLink::nextReply, *stored);
  return stored;
}

int writeMessage(Base& base, const MessageToWrite& message, int slot) {
  return valueOrExit(base, storeMessage(base, message, slot));
}

int postMessage(Base& base, const MessageToWrite& message) { return writeMessage(base, message, -1); }

}  // namespace msgbase
