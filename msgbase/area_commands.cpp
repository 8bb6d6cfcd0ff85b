/*
 * Checks and applies single edits to the area table. Each operation tests its arguments before it
 * touches the record, changes the record through changeArea, and then writes the table with save.
 * The checks rely on fatalError not returning, since the code after them runs on unconditionally.
 * Area, origin, friend and address numbers arrive as 64-bit values and are narrowed only once
 * their range is known. Operations that confirm a tag or an origin read the record back, so they
 * print what was stored, not what was typed.
 */
#include "msgbase/area_commands.h"

#include "msgbase/argument_checks.h"
#include "msgbase/base.h"
#include "msgbase/friends.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {
namespace {

constexpr size_t kMaxNotes = 79;

// Compares in 64 bits, before any cast: 4294967296 is refused here, while narrowed to int first it
// would pass as area 0.
bool inBase(const Base& base, int64_t area) { return area >= 0 && area < base.node.areaCount; }

// Changes the record of an area that the caller has checked.
void changeArea(Base& base, int64_t area, const std::function<void(AreaRecord&)>& change) {
  changeAreaRecord(base, int(area), change);
}

void save(Base& base) { saveAreaTable(base, false); }

// Prints nothing for a netmail or local area, so callers need not test the kind of area
// themselves.
void confirmEchotag(Base& base, int64_t area) {
  const AreaRecord record = areaRecord(base, int(area));
  if (!record.isNetmailOrLocal())
    std::fprintf(base.out, "Area #%d has new echotag %s\n", int(area), shownField(base, record.tag).c_str());
}

void requireOriginNumber(Base& base, int64_t origin) {
  if (origin < 0 || origin >= kOriginCount)
    fatalError(base, "", platform::format("%lld is not a valid origin number", (long long)origin));
}

void confirmOrigin(Base& base, int64_t area) {
  const AreaRecord record = areaRecord(base, int(area));
  std::fprintf(base.out, "Area #%d(%s) has now origin #%d(%s)\n", int(area),
               shownField(base, record.tag).c_str(), record.originIndex,
               shownField(base, base.origins.entries[record.originIndex]).c_str());
}

// The friend number is tested first, so when both numbers are wrong only the friend is reported.
// The area check is not requireAreaNumber because its message here leaves the number out.
void setFriendLink(Base& base, int64_t area, int64_t j, bool linked) {
  if (j < 0 || j >= kFriendCount) fatalError(base, "Not a valid friend number");
  if (!inBase(base, area)) fatalError(base, "Not a valid area number");
  changeArea(base, area, [&](AreaRecord& r) { r.setFriendLink(int(j), linked); });
  save(base);
}

}  // namespace

void requireAreaNumber(Base& base, int64_t area) {
  if (!inBase(base, area))
    fatalError(base, "", platform::format("%lld is not a valid area number", (long long)area));
}

void setAreaDescription(Base& base, int64_t area, std::string_view description) {
  requireAreaNumber(base, area);
  requireFits(description, kAreaDescriptionMax, "an area description");
  changeArea(base, area, [&](AreaRecord& r) { r.description.assign(description); });
  save(base);
}

void setAreaTag(Base& base, int64_t area, std::string_view tag) {
  requireAreaNumber(base, area);
  requireFits(tag, kAreaTagMax, "an area tag");
  // The confirmation below shows this upper case form: for "my.echo" it prints MY.ECHO.
  changeArea(base, area, [&](AreaRecord& r) { r.tag.assign(upperCase(tag)); });
  save(base);
  confirmEchotag(base, area);
}

void setAreaNotes(Base& base, int64_t area, std::string_view notes) {
  requireAreaNumber(base, area);
  requireFits(notes, kMaxNotes, "area notes");
  changeArea(base, area, [&](AreaRecord& r) { r.notes.assign(notes); });
  save(base);
}

void setAreaLimits(Base& base, int64_t area, int16_t maxMessages, int16_t maxDays) {
  requireAreaNumber(base, area);
  changeArea(base, area, [&](AreaRecord& r) {
    r.maxMessages = maxMessages;
    r.maxDays = maxDays;
  });
  save(base);
}

void setAreaAddress(Base& base, int64_t area, int64_t akaIndex) {
  requireAreaNumber(base, area);
  // An index beyond the ten addresses would make every message of the area
  // read an address that does not exist.
  if (akaIndex < 0 || akaIndex >= kAkaCount)
    throw platform::ProgramExit(2, "Not a valid aka number (you can have only 10 akas)\a\n");
  changeArea(base, area, [&](AreaRecord& r) { r.akaIndex = uint8_t(akaIndex); });
  save(base);
}

void setAreaLevel(Base& base, int64_t area, uint8_t level) {
  requireAreaNumber(base, area);
  changeArea(base, area, [&](AreaRecord& r) {
    r.readLevel = level;
    r.writeLevel = level;
  });
  save(base);
}

// The area must already have a tag, as an empty one marks an undefined slot, and must not be
// netmail or local. These two tests need the record, so they come after the area number is known
// to be valid.
void setAreaOrigin(Base& base, int64_t area, int64_t origin) {
  requireOriginNumber(base, origin);
  requireAreaNumber(base, area);
  const AreaRecord record = areaRecord(base, int(area));
  if (record.tag.empty()) fatalError(base, "", platform::format("area #%d is not defined", int(area)));
  if (record.isNetmailOrLocal()) fatalError(base, "you cannot define an origin for a local or netmail area");
  changeArea(base, area, [&](AreaRecord& r) { r.originIndex = uint8_t(origin); });
  // Printed before the table is written, so this line comes ahead of the output of the save, the
  // reverse of setAreaTag and createArea.
  confirmOrigin(base, area);
  save(base);
}

void linkFriend(Base& base, int64_t area, int64_t j) { setFriendLink(base, area, j, true); }
void unlinkFriend(Base& base, int64_t area, int64_t j) { setFriendLink(base, area, j, false); }

// Does not ask whether the slot is free: on a defined area it replaces the fields set below and
// leaves the rest, such as friend links and notes, as they were.
void createArea(Base& base, int64_t area, const NewArea& spec) {
  requireAreaNumber(base, area);
  requireFits(spec.description, kAreaDescriptionMax, "an area description");
  requireFits(spec.tag, kAreaTagMax, "an area tag");
  std::string tag = upperCase(spec.tag);
  if (spec.origin) {
    requireOriginNumber(base, *spec.origin);
    // Tests the new tag, because the record still holds the slot's former one at this point. A tag
    // such as #LOCAL is refused only when an origin comes with it.
    if (tag.starts_with('#')) fatalError(base, "you cannot define an origin for a local or netmail area");
  }
  changeArea(base, area, [&](AreaRecord& r) {
    r.description.assign(spec.description);
    r.tag.assign(tag);
    r.maxMessages = spec.maxMessages;
    r.maxDays = spec.maxDays;
    r.akaIndex = 0;
    // Without an origin the slot keeps its former index: a slot that had origin 5 still has 5.
    if (spec.origin) r.originIndex = uint8_t(*spec.origin);
  });
  save(base);
  confirmEchotag(base, area);
  if (spec.origin) confirmOrigin(base, area);
}

}  // namespace msgbase
