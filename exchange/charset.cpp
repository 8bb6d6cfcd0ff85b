/*
 * Matches the first word of a CHRS value, in upper case, against the known names.
 */
#include "exchange/charset.h"

#include <string>

#include "platform/ascii_case.h"

namespace exchange {

std::optional<platform::Charset> charsetNamed(std::string_view value) {
  using platform::Charset;
  // Without a blank, find gives npos and the whole value is taken.
  std::string name = platform::upperAscii(value.substr(0, value.find(' ')));
  if (name == "CP437" || name == "IBMPC" || name == "ASCII") return Charset::cp437;
  if (name == "UTF-8") return Charset::utf8;
  if (name == "LATIN-1") return Charset::latin1;
  if (name == "CP850") return Charset::cp850;
  if (name == "CP866" || name == "+7_FIDO") return Charset::cp866;
  return std::nullopt;
}

}  // namespace exchange
