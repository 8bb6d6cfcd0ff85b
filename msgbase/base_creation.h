// Making a new, empty message base: the node configuration with its defaults
// and the base files, in a directory that must exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace msgbase {

struct Base;

// The area count of a size word by its first letter, any case: T 64, S 256,
// M 1024, L 4096, E or X 32768; nothing for any other word.
std::optional<uint16_t> areaCountForSize(std::string_view sizeWord);

// Fills base.node with the defaults of a new base (base directory through
// setDirectory, log file, size), saves "NodeInfo.Cfg", then creates anew in the
// base directory "BaseDesc.Vyn" (areaCount empty areas of 200 messages and 30
// days), "Origins.Vyn" (three origins), an empty "DestPtr.Vyn" and
// "FriendNd.Vyn", and "LastRead.Vyn" (a zero pointer per user and area).
// An unknown size word or a log file name of more than 63 characters ends the
// program with exit code 1; a base file that cannot be created with code 2.
void createBase(Base& base, std::string_view directory, std::string_view logFile, std::string_view sizeWord);

}  // namespace msgbase
