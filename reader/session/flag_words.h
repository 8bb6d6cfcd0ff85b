// The words that name a message's attribute and status bits, as the viewer's
// Status line and the export's "Stat:" line show them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace reader {

// The word of the deleted bit, which the viewer shows in its own colours.
inline constexpr std::string_view kDeletedWord = "Deleted ";

// The words of the Status line for the attribute and status bits set, in the
// order shown ("Priv " ... "UpdRq. ", then "Deleted ", "Rcvd ", "Sent ", "Lock ").
std::vector<std::string_view> messageFlagWords(uint16_t attributes, uint16_t status);

}  // namespace reader
