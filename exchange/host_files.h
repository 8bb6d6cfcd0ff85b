// Removing the mail exchange's work files by host path, through the file
// layer (platform/dos_file.h), so that every removal is one the fault hook of
// the tests sees.
#pragma once

#include <string>

namespace exchange {

// Removes a file, or a directory with everything in it; false when something
// of it stays. A path that does not exist is removed already.
bool removeTree(const std::string& path);

}  // namespace exchange
