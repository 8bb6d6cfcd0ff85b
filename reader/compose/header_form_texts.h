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

}  // namespace reader

namespace reader::texts {

inline constexpr std::string_view kFormFromLabel = "From   :";
inline constexpr std::string_view kFormToLabel = "To     :";
inline constexpr std::string_view kFormAreaLabel = "Area   :";
inline constexpr std::string_view kFormSubjectLabel = "Subject:";
inline constexpr std::string_view kFormOriginLabel = "Origin :";
inline constexpr std::string_view kFormBodyLabel = "Body   :";
inline constexpr std::string_view kFormBodyValue = " >>>>> Text file MsgTmp";
inline constexpr std::string_view kFormNoOrigin = " ---";
inline constexpr std::string_view kFormOriginInBody = " see body";
inline constexpr Bilingual kFormFlagsTitle{"---- Message flags ----", "---- Flags del messaggio ----"};
inline constexpr Bilingual kFormAbortButton{"ABORT ", "ANNULL"};
inline constexpr Bilingual kFormOkButton{"  OK  ", "  OK  "};
inline constexpr Bilingual kFormHelpButton{"?:HELP", "?:AIUT"};

}  // namespace reader::texts

namespace reader {

// The buttons of the last row, left to right: a click at or after a button's
// column, up to the next one's, stands for its key.
struct FormButton {
  int column;
  Bilingual text;
  char key;
};
std::span<const FormButton> formButtons();

// The help lines at column 60, rows 11 to 21.
std::span<const std::string_view> formHelpLines(bool italian);

}  // namespace reader
