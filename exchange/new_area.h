// Echomail areas made for a tag that the station has no area for: when the
// user asks the boss's Areafix robot for the tag, and, when the point follows
// its subscriptions, when echomail of the tag arrives from the boss.
//
// A new area takes the slot that has the tag without a description, else the
// first free slot of the table (no description and no tag), the tag as its description (cut to 39 characters) and, in upper case,
// as its tag, 500 messages without an age limit, address AKA 0, origin 0, and
// the one friend link given, so the area is exported to that friend only.
// The slot is chosen and written under the tables' lock, so two programs
// making areas at once never take the same slot.
#pragma once

#include <string>
#include <string_view>

#include "msgbase/result.h"

namespace msgbase {
struct Base;
}

namespace exchange {

constexpr int16_t kNewAreaMessages = 500;

// A tag that can name an echomail area: 1 to 29 visible ASCII characters,
// the first not "#" (which would make a netmail or local area).
bool usableEchoTag(std::string_view tag);

struct EchoArea {
  int area = -1;
  bool made = false;  // false: an echomail area had the tag already
};

// The echomail area of `tag`, made as above and linked to friend `linked`
// when there is none. Refused: a tag that is not usable, a table without a
// free slot, a busy table.
msgbase::Result<EchoArea> echoAreaFor(msgbase::Base& base, std::string_view tag, int linked);

}  // namespace exchange
