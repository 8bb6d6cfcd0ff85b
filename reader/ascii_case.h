// The reader takes letter case from the platform: ASCII letters only.
#pragma once

#include "platform/ascii_case.h"

namespace reader {

using platform::upperAscii;

}  // namespace reader
