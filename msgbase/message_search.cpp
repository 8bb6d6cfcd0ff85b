/*
 * Runs a text search over message areas and gathers the hits in a SearchRun that the caller owns.
 * searchAllAreas takes the areas in number order and hands each existing one to searchArea, which
 * decodes message after message into one reused record and lets hitIn decide which field, if any,
 * holds the text. Both return false only when goOn stopped them, and what was found until then
 * stays in the run.
 */
#include "msgbase/message_search.h"

#include <algorithm>

#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/open_area.h"

namespace msgbase {
namespace {

// Blocks of the area files during a search: a few reads per area.
constexpr size_t kSearchBlockBytes = 1 << 20;

// The text is tried first, then sender, addressee and subject, so a word in both text and subject
// gives one hit, as FoundIn::text. The line fields stay 0 for a header match.
std::optional<SearchHit> hitIn(const MessageRecord& record, const SearchRequest& request) {
  const TextMatcher& matcher = request.matcher;
  const SearchFields& fields = request.fields;
  SearchHit hit;
  if (std::optional<LineMatch> line;
      fields.text && (line = matcher.findInText(record.text, request.kludgesShown))) {
    hit.field = FoundIn::text;
    hit.lineStart = int32_t(line->lineStart);
    // Capped, since a plain cast would turn a length of 65536 into 0.
    hit.lineLength = uint16_t(std::min<size_t>(line->lineEnd - line->lineStart, UINT16_MAX));
    hit.matchColumn = uint16_t(std::min<size_t>(line->at - line->lineStart, UINT16_MAX));
  } else if (fields.sender && matcher.matches(record.fromName)) {
    hit.field = FoundIn::sender;
  } else if (fields.addressee && matcher.matches(record.toName)) {
    hit.field = FoundIn::addressee;
  } else if (fields.subject && matcher.matches(record.subject)) {
    hit.field = FoundIn::subject;
  } else {
    return std::nullopt;
  }
  return hit;
}

}  // namespace

bool searchArea(Base& base, int area, const SearchRequest& request, SearchRun& run, const SearchGoOn& goOn) {
  auto goingOn = [&](int message) { return goOn({area, message, run.messagesRead, run.hits.size()}); };
  if (!goingOn(0)) return false;
  Result<OpenArea> opened = OpenArea::open(base, area);
  // True, not false: an area that cannot be opened must not end searchAllAreas.
  if (!opened || !request.fields.any() || request.matcher.empty()) return true;
  OpenArea& handle = *opened;
  const int count = handle.messageCount();
  if (count == 0 || !handle.openFiles()) return true;
  handle.readAheadInBlocksOf(kSearchBlockBytes);
  // Header fields alone need no text: only its first bytes are unpacked.
  const size_t textLimit = request.fields.text ? kMaxUnpackedText : 0;
  MessageRecord record;  // one for every message, so that its texts keep their storage
  for (int message = 0; message < count; ++message) {
    // Message 0 was asked about before the area was opened; with 5000 messages the only further
    // question comes at 4096.
    if (message > 0 && message % kSearchCheckEvery == 0 && !goingOn(message)) return false;
    ++run.messagesRead;
    if (!handle.readRecord(message, textLimit, record)) continue;
    if (std::optional<SearchHit> hit = hitIn(record, request)) {
      hit->area = int16_t(area);
      hit->message = int16_t(message);
      run.hits.push_back(*hit);
    }
  }
  return true;
}

bool searchAllAreas(Base& base, const SearchRequest& request, SearchRun& run, const SearchGoOn& goOn) {
  for (int area = 0; area < base.node.areaCount; ++area)
    if (areaExists(base, area) && !searchArea(base, area, request, run, goOn)) return false;
  return true;
}

}  // namespace msgbase
