// The texts of the setup's colour menu, in CP437, English and Italian.
#pragma once

#include "reader/setup/setup_console.h"

namespace reader::colour_menu_texts {

// Written at the top left corner on every redraw. The colour menu clears the screen once, when it
// opens, and then draws over itself after each key, so a line that became shorter would leave its
// old tail behind. The title and labels stay the same while the menu is open; the colour names
// change, and are padded for that reason.
inline constexpr Text kTitle{"Colors in Vellumor", "Colori usati da Vellumor"};

// The sixteen colours by number.
inline constexpr Text kColourNames[16] = {
    {"Black", "Nero"},
    {"Blue", "Blu"},
    {"Green", "Verde"},
    {"Cyan", "Celeste"},
    {"Red", "Rosso"},
    {"Magenta", "Magenta"},
    {"Brown", "Marrone"},
    {"Light Gray", "Grigio chiaro"},
    {"Dark Gray", "Grigio scuro"},
    {"Light Blue", "Blu chiaro"},
    {"Light Green", "Verde chiaro"},
    {"Light Cyan", "Azzurro chiaro"},
    {"Light Red", "Rosa"},
    {"Light Magenta", "Violetto"},
    {"Yellow", "Giallo"},
    {"White", "Bianco"},
};

// The label of each entry up to its colour name, by letter A to T.
inline constexpr Text kEntryLabels[20] = {
    {"[A] background   : ", "[A] sfondo       : "}, {"[B] msg. header  : ", "[B] msg. header  : "},
    {"[C] msgs for you : ", "[C] msgs per te  : "}, {"[D] msg. text    : ", "[D] testo msg.   : "},
    {"[E] kludges      : ", "[E] kludges      : "}, {"[F] quoted text  : ", "[F] quotes       : "},
    {"[G] deleted text : ", "[G] t.cancellato : "}, {"[H] deleted flag : ", "[H] flag deleted : "},
    {"[I] clock digits : ", "[I] car. orologio: "}, {"[J] clock panel  : ", "[J] quad.orologio: "},
    {"[K] dialogs      : ", "[K] domande      : "}, {"[L] dialog boxes : ", "[L] dialog boxes : "},
    {"[M] message list : ", "[M] elenco msgs  : "}, {"[N] buttons      : ", "[N] bottoni      : "},
    {"[O] button text  : ", "[O] scritte bott.: "}, {"[P] ex-buttons   : ", "[P] ex-bottoni   : "},
    {"[Q] ex-button txt: ", "[Q] scr.ex-botton: "}, {"[R] titles       : ", "[R] titoli       : "},
    {"[S] help text    : ", "[S] help         : "}, {"[T] requests     : ", "[T] richieste    : "},
};

// Shares the last line with entry M, where the right column has no entry left. The two leading
// spaces stand for the gap that the menu writes between its columns on the first seven lines, so
// "[X]" lines up under "[N]" to "[T]".
inline constexpr Text kReturn{"  [X] return to main menu", "  [X] ritorna al menu principale"};

}  // namespace reader::colour_menu_texts
