// Searching the messages of an area for a typed text, in the fields the user
// chose: sender, addressee, subject and text. Each message is found once, by
// the first of its fields that holds the text, in that order.
//
// The search reads every record of the area in turn through an open-area
// handle that reads ahead in large blocks, so a whole base costs a few large
// reads per area. A record that cannot be decoded is passed over: one damaged
// message does not end a search of thousands.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "msgbase/result.h"
#include "msgbase/text_match.h"

namespace msgbase {

struct Base;

enum class FoundIn : uint8_t { sender, addressee, subject, text };

struct SearchFields {
  bool sender = true;
  bool addressee = true;
  bool subject = true;
  bool text = true;
  bool any() const { return sender || addressee || subject || text; }
};

// One message found. For a match in the text, the line that holds it (its
// start and length in the unpacked text) and where the match begins on it.
struct SearchHit {
  int16_t area = 0;
  int16_t message = 0;
  FoundIn field = FoundIn::text;
  int32_t lineStart = 0;
  uint16_t lineLength = 0;
  uint16_t matchColumn = 0;
};

struct SearchRequest {
  const TextMatcher& matcher;
  SearchFields fields;
  bool kludgesShown = false;
};

// How often a search asks whether to go on: after this many messages.
inline constexpr int kSearchCheckEvery = 4096;

// Where a search stands when it asks whether to go on.
struct SearchProgress {
  int area = 0;
  int message = 0;       // the next message of the area to be read
  int64_t messagesRead = 0;  // in every area searched so far
  size_t found = 0;
};

// Called before the first message of each area and after every
// kSearchCheckEvery messages of an area; false stops the search.
using SearchGoOn = std::function<bool(const SearchProgress&)>;

// What a search has found and read.
struct SearchRun {
  std::vector<SearchHit> hits;
  int64_t messagesRead = 0;
};

// Adds the messages of `area` that hold the text to the run's hits, in number
// order. False when `goOn` stopped it. An area without messages, or whose files
// cannot be opened, holds nothing.
bool searchArea(Base& base, int area, const SearchRequest& request, SearchRun& run, const SearchGoOn& goOn);

// Every area of the base in number order, as searchArea.
bool searchAllAreas(Base& base, const SearchRequest& request, SearchRun& run, const SearchGoOn& goOn);

}  // namespace msgbase
