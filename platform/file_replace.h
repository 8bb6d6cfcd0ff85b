// Replacing a file's contents so that a failure at any point leaves either the
// old file or the new one, never a mixture: the new contents go to a scratch
// file beside it (the same name with the extension "$$$", in the same
// directory), which is renamed over the old file once it is whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

std::string scratchNameBeside(std::string_view dosName);

// Writes the scratch file of `dosName` whole; false (and no scratch file left)
// when it cannot be.
bool writeScratchBeside(std::string_view dosName, std::span<const uint8_t> bytes);
// Renames the scratch file over `dosName`; false (and the scratch file
// removed) when the rename fails.
bool commitScratchBeside(std::string_view dosName);
// Both steps.
bool replaceFile(std::string_view dosName, std::span<const uint8_t> bytes);

}  // namespace platform
