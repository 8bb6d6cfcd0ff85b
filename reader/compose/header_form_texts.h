// The texts and the layout of the header form: its labels, the ten message
// flags with their keys, the help lines at the right and the buttons.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "reader/compose/compose_texts.h"

namespace reader {

struct FormFlag {
  char key;       // the capital letter of the label
  uint16_t bit;   // of the message attributes
  int row;
  int column;
  std::string_view label;  // the same in both languages
};

// Rows 14 to 22, two flags a row at columns 1 and 30.
std::span<const FormFlag> formFlags();

namespace form_text {

inline constexpr std::string_view fromLabel = "From   :";
inline constexpr std::string_view toLabel = "To     :";
inline constexpr std::string_view areaLabel = "Area   :";
inline constexpr std::string_view subjectLabel = "Subject:";
inline constexpr std::string_view originLabel = "Origin :";
inline constexpr std::string_view bodyLabel = "Body   :";
inline constexpr std::string_view bodyValue = " >>>>> Text file MsgTmp";
inline constexpr std::string_view noOrigin = " ---";
inline constexpr std::string_view originInBody = " see body";
inline constexpr Bilingual flagsTitle{"---- Message flags ----", "---- Flags del messaggio ----"};
inline constexpr Bilingual abortButton{"ABORT ", "ANNULL"};
inline constexpr std::string_view okButton = "  OK  ";
inline constexpr Bilingual helpButton{"?:HELP", "?:AIUT"};

}  // namespace form_text

// The help lines at column 60, rows 11 to 21.
std::span<const std::string_view> formHelpLines(bool italian);

}  // namespace reader
