/*
 * Reads akaIndex from the area's record and returns a reference into the node's table, not a copy.
 */
#include "msgbase/area_address.h"

#include "msgbase/area_table.h"
#include "msgbase/base.h"

namespace msgbase {

const AddressEntry& areaAka(Base& base, int area) {
  int index = areaRecord(base, area).akaIndex;
  return base.node.akas[index < kAkaCount ? index : 0];
}

}  // namespace msgbase
