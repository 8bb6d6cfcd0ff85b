// The English and Italian texts of the toolkit, in CP437.
#pragma once

#include "reader/config/bilingual.h"

namespace reader::texts {

// Input line.
inline constexpr Bilingual kAliasHint{"F9 for alias expansion", "F9 per espansione dell'alias"};

// Yes/no dialog: the answer shown, and the two buttons.
inline constexpr Bilingual kYesAnswer{"YES", "SI'"};
inline constexpr Bilingual kYesChosen{">YES<", ">SI'<"};
inline constexpr Bilingual kYesUnchosen{"Yes", "S\x8D "};

}  // namespace reader::texts
