// The English and Italian texts of outside programs and files, in CP437.
#pragma once

#include "reader/config/bilingual.h"

namespace reader::texts {

// Export command: the file name prompt.
inline constexpr Bilingual kInsertFileName{"Insert file name: ", "Inserire nome file: "};

// Export command and external viewer: the file cannot be written.
inline constexpr Bilingual kCannotOpenOutputFile{
    "Cannot open output file - press any key",
    "Non posso aprire il file - premi un tasto"};

// A failed outside program.
inline constexpr Bilingual kCannotStartInterpreter{
    "Cannot start the command interpreter %s",
    "Non posso avviare l'interprete dei comandi %s"};
inline constexpr Bilingual kEndedBySignal{"Ended by signal %d", "Terminato dal segnale %d"};
inline constexpr Bilingual kExitCode{"Exit code %d", "Codice di uscita %d"};
inline constexpr Bilingual kPressAnyKeyToContinue{"Press any key to continue", "Premi un tasto per continuare"};

}  // namespace reader::texts
