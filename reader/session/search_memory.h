// What the reader keeps of the last search for the rest of the run: what was
// asked, what was found, and the found message opened last, so that the
// search key on that message goes back to the list of results.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "msgbase/message_search.h"

namespace reader {

struct SearchMemory {
  std::string typed;
  msgbase::SearchFields fields;
  bool everyArea = false;
  std::vector<msgbase::SearchHit> hits;
  bool stopped = false;  // the user stopped the search before its end
  int highlighted = 0;   // the result under the highlight when the list was left
  // The found message opened from the list, while it stays the current one.
  std::optional<msgbase::SearchHit> opened;
};

}  // namespace reader
