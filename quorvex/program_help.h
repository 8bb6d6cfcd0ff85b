// What quorvex says of itself: its --help, --version and manual page, the
// page made from the same command table and introduction as "quorvex manual".
#pragma once

#include "platform/program_help.h"

namespace quorvex {

// The version of the message-base library that quorvex carries.
inline constexpr const char* kQuorvexVersion = "1.03";

platform::ProgramHelp quorvexHelp();

}  // namespace quorvex
