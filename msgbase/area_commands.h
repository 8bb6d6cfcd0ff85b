// The operations that change one area of the area table, one per process run.
// Each checks its arguments first (the area number among them: 0 to
// areaCount - 1), changes the record, and saves the table with saveAreaTable,
// which prints "Writing <path>...".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace msgbase {

struct Base;

// Refuses an area number outside the base: "%d is not a valid area number",
// fatal. Unlike requireArea, an area without a description passes.
void requireAreaNumber(Base& base, int64_t area);

// description (at most 39 characters), tag (at most 29, stored upper case;
// an echo tag is confirmed "Area #N has new echotag TAG"), notes (at most 79):
// longer texts are refused with exit code 2.
void setAreaDescription(Base& base, int64_t area, std::string_view description);
void setAreaTag(Base& base, int64_t area, std::string_view tag);
void setAreaNotes(Base& base, int64_t area, std::string_view notes);
void setAreaLimits(Base& base, int64_t area, int16_t maxMessages, int16_t maxDays);
// The station address of the area: an AKA index 0 to 9 (exit code 2 otherwise).
void setAreaAddress(Base& base, int64_t area, int64_t akaIndex);
// The read and the write level.
void setAreaLevel(Base& base, int64_t area, uint8_t level);
// The origin line of an echomail area, confirmed with the area's tag and the
// origin's text; a number outside 0 to 255, an area outside the base or not
// defined, and a netmail or local area are fatal.
void setAreaOrigin(Base& base, int64_t area, int64_t origin);
// Links or unlinks friend j (0 to 255) for the area's export.
void linkFriend(Base& base, int64_t area, int64_t j);
void unlinkFriend(Base& base, int64_t area, int64_t j);

struct NewArea {
  std::string description;
  std::string tag;
  int16_t maxMessages = 0;
  int16_t maxDays = 0;
  std::optional<int64_t> origin;  // echomail only
};

// Defines an area in one step: description, tag (upper case), limits, the
// origin when one is given, AKA 0; the slot's other fields are kept. The
// checks are those of the single operations, all made before anything changes;
// the table is saved once, then the echo tag and the origin are confirmed.
void createArea(Base& base, int64_t area, const NewArea& spec);

}  // namespace msgbase
