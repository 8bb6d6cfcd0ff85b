#include "msgbase/message_writer.h"

#include <cstdio>

#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/record_encoding.h"

namespace msgbase {

Result<int> storeMessage(Base& base, const MessageToWrite& message, int slot) {
  if (Outcome exists = checkArea(base, message.area); !exists) return exists.refusal();
  size_t standIns = 0;
  Result<std::string> body = readOutgoingBody(base, message.textFile, message.fileCharset, &standIns);
  if (!body) return body.refusal();
  Result<CompleteMessage> complete = buildOutgoingMessage(base, message, std::move(body).value());
  if (!complete) return complete.refusal();
  AppendPlace place;
  place.slot = slot;
  place.beforeWriting = [&](int number) {
    if (standIns == 1) std::fprintf(base.out, "1 character could not be kept: shown as ?\n");
    if (standIns > 1) std::fprintf(base.out, "%zu characters could not be kept: shown as ?\n", standIns);
    if (!message.quiet) std::fprintf(base.out, "Saving %s as message #%d\n", message.textFile.c_str(), number);
  };
  return appendRecord(base, message.area, encodeRecord(*complete), place);
}

int writeMessage(Base& base, const MessageToWrite& message, int slot) {
  return valueOrExit(base, storeMessage(base, message, slot));
}

int postMessage(Base& base, const MessageToWrite& message) { return writeMessage(base, message, -1); }

}  // namespace msgbase
