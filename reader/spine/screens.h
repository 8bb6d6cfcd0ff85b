// The reader's own table of screens, the one the program runs with.
#pragma once

#include "reader/session/screens.h"

namespace reader {

Screens readerScreens();

}  // namespace reader
