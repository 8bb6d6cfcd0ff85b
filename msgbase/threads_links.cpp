// What the trees are made of, from the area's MSGIDs and REPLYs as
// area_msgids.h reads them.
#include <vector>

#include "msgbase/area_msgids.h"
#include "msgbase/threads.h"

namespace msgbase {

Result<std::vector<ThreadLinks>> readThreadLinks(Base& base, int area) {
  std::vector<ThreadLinks> links;
  const Outcome read = forEachMessageIds(base, area, [&links](int, const MessageIds& ids) {
    links.push_back({ids.replyTo, controlValueDigest(ids.msgid), controlValueDigest(ids.reply), ids.unreadable});
  });
  if (!read) return read.refusal();
  return links;
}

}  // namespace msgbase
