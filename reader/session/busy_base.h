// A change the user asks for while another program holds that part of the
// base (an import storing mail, a purge compacting the areas).
//
// The change is made under the lock it needs; when the lock cannot be had
// within the base's wait, a message box says that the part is busy and that
// nothing was changed, and the run goes on without the change.
#pragma once

#include <optional>

#include "msgbase/base_lock.h"
#include "reader/session/session.h"

namespace reader {

// The lock, or nothing after the box was shown and a key or click awaited.
std::optional<msgbase::BaseLock> holdForChange(Session& session, msgbase::Result<msgbase::BaseLock> lock);

// holdForChange with the lock of an area's files.
std::optional<msgbase::BaseLock> holdAreaForChange(Session& session, int area);

}  // namespace reader
