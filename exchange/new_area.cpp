/*
 * Looks up an area by its tag and, failing that, turns a slot of the area table into one. The tag
 * is checked before the lock is taken; the table is then refreshed, scanned once, changed and
 * saved under it.
 */
#include "exchange/new_area.h"

#include "msgbase/area_record.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "platform/ascii_case.h"
#include "platform/format.h"

namespace exchange {

bool usableEchoTag(std::string_view tag) {
  if (tag.empty() || tag.size() > msgbase::kAreaTagMax || tag[0] == '#') return false;
  for (unsigned char c : tag)
    if (c <= ' ' || c >= 0x7F) return false;
  return true;
}

msgbase::Result<EchoArea> echoAreaFor(msgbase::Base& base, std::string_view tag, int linked) {
  if (!usableEchoTag(tag))
    return msgbase::refusal(msgbase::Status::unusableSetting,
                            platform::format("\"%.*s\" cannot be the tag of an echomail area", int(tag.size()), tag.data()));
  const std::string wanted = platform::upperAscii(tag);
  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockTables(base);
  if (!lock) return lock.refusal();
  msgbase::refreshAreaTable(base);
  int free = -1;
  // The scan goes on past a free slot, since a later one may hold the tag. With slot 5 free and
  // the tag alone in slot 9, `free` is first 5, then 9.
  for (int area = 0; area < base.node.areaCount; ++area) {
    const msgbase::AreaRecord r = msgbase::areaRecord(base, area);
    if (platform::upperAscii(r.tag.str()) == wanted) {
      // A slot with the tag and no description is no area yet: it becomes the one.
      if (r.description.empty()) {
        free = area;
        break;
      }
      // An area found is returned as it stands: `linked` is not added to its links.
      return EchoArea{area, false};
    }
    if (free < 0 && r.description.empty() && r.tag.empty()) free = area;
  }
  if (free < 0)
    return msgbase::refusal(msgbase::Status::unusableSetting,
                            platform::format("no free area is left for %s", wanted.c_str()));
  msgbase::changeAreaRecord(base, free, [&](msgbase::AreaRecord& r) {
    // A filled description is what marks a slot as taken, and a usable tag is never empty.
    r.description.assign(std::string(tag.substr(0, msgbase::kAreaDescriptionMax)));
    r.tag.assign(wanted);
    r.maxMessages = kNewAreaMessages;
    r.maxDays = 0;
    r.akaIndex = 0;
    r.originIndex = 0;
    // Cleared first, so no link left in the slot outlives the change.
    r.friendLinks = {};
    r.setFriendLink(linked, true);
  });
  msgbase::saveAreaTable(base, true);
  return EchoArea{free, true};
}

}  // namespace exchange
