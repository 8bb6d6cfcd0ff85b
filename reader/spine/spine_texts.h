// The English and Italian texts of the spine, in CP437.
#pragma once

#include "reader/config/bilingual.h"

namespace reader::texts {

// Main loop.
inline constexpr Bilingual kChangeAreaAtEnd{
    "No more messages in this area - change area?",
    "Messaggi finiti in quest'area - cambio area?"};
inline constexpr Bilingual kMessageGone{"The message was removed by another program - Press any key.",
                                        "Il messaggio \x8a stato tolto da un altro programma - premere un tasto"};
inline constexpr int kMessageGoneLength = 72;

// Start-up and exit.
inline constexpr Bilingual kAreaDoesNotExist{"Selected area does not exist!", "L'area selezionata non esiste"};
inline constexpr Bilingual kFarewell{"Thank You for using Vellumor\n", "Grazie per avere usato Vellumor\n"};

}  // namespace reader::texts
