// The texts of the two setup menus of on/off flags, in CP437, English and
// Italian: the default flags of a netmail message and the export options.
#pragma once

#include "reader/setup/setup_console.h"

namespace reader::flag_menus_texts {

// Written without an added line end, so the text brings its own: "\r\n" ends the title and the
// further "\n" leaves an empty row before the options.
inline constexpr Text kNetmailTitle{"Default flags entering a #NETMAIL message\r\n\n",
                                    "Flags messi di dafault quando si crea un nuovo messaggio in #NETMAIL\r\n\n"};
// The letter in brackets is only text; the key that works is the one in the option's row in
// flag_menus.cpp, so the two must change together.
inline constexpr Text kPrivate{"[P] Private                 : ", "[P] Privato             : "};
inline constexpr Text kCrash{"[C] Crash (send immediately): ", "[C] Crash (sped.subito) : "};
inline constexpr Text kKillSent{"[K] Kill when sent          : ", "[K] Kill/sent           : "};
inline constexpr Text kHold{"[H] Hold (don't send)       : ", "[H] Hold (tieni)        : "};
inline constexpr Text kReceiptRequest{"[R] Return Receipt Request  : ", "[R] Return Receipt Request  : "};
inline constexpr Text kIsReceipt{"[I] Is Return Receipt       : ", "[I] Is Return Receipt       : "};
inline constexpr Text kAuditRequest{"[T] Audit Request           : ", "[T] Audit Request           : "};
// The menu tests its return key before the options, so this letter must not be one of theirs.
inline constexpr Text kNetmailReturn{"[M] return to main menu", "[M] ritorna al menu principale"};
// The leading "\n" sets the footer off from the return line above it.
inline constexpr Text kNetmailFooter{"\nPress letter corresponding to the option to toggle",
                                     "\nPremi la lettera corrispondente all'opzione da modificare"};
inline constexpr Text kOn{"ON", "ON"};
inline constexpr Text kOff{"OFF", "OFF"};

inline constexpr Text kExportTitle{"Exporting messages...\r\n\n", "Esportazione messaggi...\r\n\n"};
inline constexpr Text kSeparation{"[S] separation : ", "[S] separazione : "};
inline constexpr Text kExportKludges{"[K] kludges    : ", "[K] kludges     : "};
// Uses T because S already toggles the separation; one key on two rows would flip both bits.
inline constexpr Text kStatus{"[T] status     : ", "[T] stato       : "};
inline constexpr Text kExportReturn{"[X] return to main menu", "[X] torna al menu principale"};

}  // namespace reader::flag_menus_texts
