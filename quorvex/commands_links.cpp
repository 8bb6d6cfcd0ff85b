// The reply links between messages, which the mail processor keeps: each
// message's index record names the message it answers and one that answers it.
#include "msgbase/area_table.h"
#include "msgbase/log.h"
#include "msgbase/message_index.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

using msgbase::Base;

// A link is 0 (none) or the number of a message of the same area.
int16_t linkArgument(Base& base, const std::string& word, int area, int count) {
  const int64_t link = platform::leadingNumber(word);
  if (link < 0 || link >= count)
    msgbase::fatalError(base, platform::format("%lld is not a message of area %d", (long long)link, area));
  return int16_t(link);
}

int setLinks(Base& base, const Arguments& a) {
  const int area = int(platform::leadingInt16(a[0]));
  const int message = int(platform::leadingInt16(a[1]));
  msgbase::IndexRecord record = msgbase::readIndexRecord(base, area, message);
  const int count = msgbase::messageCountOf(base, area);
  record.replyTo = linkArgument(base, a[2], area, count);
  record.nextReply = linkArgument(base, a[3], area, count);

  (void)msgbase::valueOrExit(base, msgbase::rewriteIndexRecord(base, area, message, record));
  std::fprintf(base.out, "message %d in area %d: reply to %d, next reply %d\n", message, area, record.replyTo,
               record.nextReply);
  return 0;
}

const Command kLinkCommands[] = {
    {"setlinks", "AREA MESSAGE REPLYTO NEXTREPLY",
     "Sets the reply links of message MESSAGE of area AREA: REPLYTO, the message it answers, and NEXTREPLY, a "
     "message that answers it. Each link is 0 for none or the number of a message of the same area; any other "
     "number, an area that is not defined or a message that does not exist ends with exit code 1 and changes "
     "nothing.",
     4, 4, true, setLinks},
};

}  // namespace

std::span<const Command> linkCommands() { return kLinkCommands; }

}  // namespace quorvex
