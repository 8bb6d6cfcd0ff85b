// Removing the mail exchange's work files by host path, through the file
// layer (platform/dos_file.h), so that every removal is one the fault hook of
// the tests sees.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace exchange {

// Removes a file, or a directory with everything in it; false when something
// of it stays. A path that does not exist is removed already.
bool removeTree(const std::string& path);

// The whole text of a file; nothing when it cannot be read.
std::optional<std::string> readHostText(const std::string& path);

// Writes `text` to a file beside `path` (with ".new" added, mode `mode`), puts
// it on the disk and renames it over `path`; false, and `path` as it was, when
// any step fails.
bool replaceHostFile(const std::string& path, const std::string& text, mode_t mode);

}  // namespace exchange
