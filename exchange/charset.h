// The character sets that FidoNet messages name in their CHRS control line.
// Their conversion to the code page of the base (PC code page 437) is
// platform::toCp437.
#pragma once

#include <optional>
#include <string_view>

#include "platform/charsets.h"

namespace exchange {

// The charset named by a CHRS value ("CP850 2"), by its first word without
// regard to case: "CP437", "IBMPC" and "ASCII" are the base's own, "UTF-8",
// "LATIN-1", "CP850", "CP866" and "+7_FIDO" are converted. Nothing for any
// other name: such a text is kept as it came.
std::optional<platform::Charset> charsetNamed(std::string_view chrsValue);

// What a character that the base's code page lacks is stored as.
using platform::kStandIn;

// The CHRS value of texts in the base.
constexpr std::string_view kBaseChrs = "CP437 2";

}  // namespace exchange
