// The links of the discussions of the area whose thread view was opened last,
// kept for the rest of the run with the stamps of that area's files, so that
// opening the view again (after reading a message, or from the plain list)
// does not read every text of the area again while its files stay the same.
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
  std::vector<msgbase::ThreadLinks> links;
};

}  // namespace reader
