// The character sets that FidoNet messages name in their CHRS control line,
// and their conversion to the code page of the base (PC code page 437).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace exchange {

enum class Charset {
  cp437,    // "CP437", "IBMPC", "ASCII": the base's own, nothing to convert
  utf8,     // "UTF-8"
  latin1,   // "LATIN-1" (ISO 8859-1)
  cp850,    // "CP850"
  cp866,    // "CP866", "+7_FIDO"
  unknown,  // any other name: the text is kept as it came
};

// What a character that code page 437 lacks becomes: a plain question mark,
// which every reader shows and nobody mistakes for a letter.
constexpr char kStandIn = '?';

// The charset named by a CHRS value ("CP850 2"): its first word, without
// regard to case.
Charset charsetNamed(std::string_view chrsValue);

// `text` in code page 437. Characters the code page lacks, and those it draws
// only with a control byte (a smiley at 0x01, a note at 0x0D), become kStandIn;
// `standIns`, when given, counts them.
std::string toCp437(std::string_view text, Charset charset, size_t* standIns = nullptr);

// The CHRS value of texts in the base.
constexpr std::string_view kBaseChrs = "CP437 2";

}  // namespace exchange
