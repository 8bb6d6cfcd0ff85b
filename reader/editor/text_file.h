// A text file read and written whole, by DOS name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reader {

// Every byte of the file, or nothing when it cannot be opened.
std::optional<std::string> readWholeFile(std::string_view dosName);
// The file created anew with `bytes`; false when it could not be written whole.
bool writeWholeFile(std::string_view dosName, std::string_view bytes);

}  // namespace reader
