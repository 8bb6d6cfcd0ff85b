// "%n" templates: the quote preamble, the quote string and the like, typed by
// the user in the setup.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace reader {

// Copies `pattern`, with "%%" becoming "%" and "%" and a digit d becoming
// values[d] (empty when there are fewer values). A "%" before anything else,
// or at the very end, is copied as it stands.
std::string expandTemplate(std::string_view pattern, std::span<const std::string> values);

}  // namespace reader
