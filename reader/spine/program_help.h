// What vellumor says of itself: its --help, --version and manual page.
#pragma once

#include "platform/program_help.h"

namespace reader {

// The reader's version, as its tearline and reply marks name it.
inline constexpr const char* kReaderVersion = "1.05";

// Made from the same usage lines that a wrong argument prints.
platform::ProgramHelp readerHelp();

}  // namespace reader
