// The texts of entering and leaving the setup, in CP437, English and Italian.
#pragma once

#include "reader/setup/setup_console.h"

namespace reader::setup_texts {

inline constexpr Text kCannotRead{"Cannot read Vellumor.Cfg: editing the settings in use - press any key",
                                  "Non leggo Vellumor.Cfg: modifico le impostazioni in uso - premi un tasto"};
inline constexpr Text kCannotWrite{"Cannot write Vellumor.Cfg: settings hold for this run only - press any key",
                                   "Non scrivo Vellumor.Cfg: valgono solo per questa volta - premi un tasto"};
inline constexpr Text kSaveQuestion{"Save settings?", "Salvo le modifiche?"};
inline constexpr Text kSaving{"Saving...", " Salvo..."};

}  // namespace reader::setup_texts
