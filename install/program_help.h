// What the installer says of itself: its --help, --version and manual page.
#pragma once

#include "platform/program_help.h"

namespace install {

// The installer carries the version of the package it sets up.
inline constexpr const char* kInstallerVersion = "1.05";

platform::ProgramHelp installerHelp();

}  // namespace install
