// The discussions of the area whose thread view was opened last, in the order
// the view shows them, kept for the rest of the run with the stamps of that
// area's files, so that opening the view again (after reading a message, or
// from the plain list) neither reads every text of the area again nor makes
// the trees anew while its files stay the same.
#pragma once

#include <optional>
#include <vector>

#include "msgbase/threads.h"
#include "platform/dos_file.h"

namespace reader {

struct ThreadMemory {
  int area = -1;
  std::optional<platform::FileStamp> indexStamp;
  std::optional<platform::FileStamp> textStamp;
  std::vector<msgbase::ThreadRow> order;
};

}  // namespace reader
