// The texts of the setup's main menu, in CP437, English and Italian. Each
// option line is its label followed by the value the menu puts after it.
#pragma once

#include "reader/setup/setup_console.h"

namespace reader::main_menu_texts {

// Both languages pad the label to 20 characters, colon and space included, so the values line up
// in one column down the menu; a longer label would push its value out of line. The bracketed key
// letter is the same in both languages.
inline constexpr Text kInitialArea{"[A] initial area  : ", "[A] area iniziale : "};
inline constexpr Text kAsk{"Ask", "Chiedi"};
inline constexpr Text kChangeArea{"[Y] change area   : ", "[Y] cambio area   : "};
// The position in the array identifies the mode: 0 asks, 1 goes on to the next area, 2 never
// changes. An entry put in the middle would shift the meaning of those after it.
inline constexpr Text kChangeModes[] = {
    {"ask at the end of messages", "chiedi alla fine dei messaggi"},
    {"automatically go to next area", "vai automaticamente all'area successiva"},
    {"never change area automatically", "non cambiare mai area automaticamente"},
};
inline constexpr Text kInitialUser{"[I] initial user  : ", "[I] utente        : "};
inline constexpr Text kNoUser{"No user", "Nessuno"};
inline constexpr Text kBeep{"[B] beep          : ", "[B] suono         : "};
inline constexpr Text kBeepAlways{"Always", "Sempre"};
inline constexpr Text kBeepNever{"Never", "Mai"};
inline constexpr Text kBeepSometimes{"Sometimes", "Talvolta"};
inline constexpr Text kEditor{"[C] console editor: ", "[C] editor x testi: "};
inline constexpr Text kInternalEditor{"Internal", "Interno"};
inline constexpr Text kTearline{"[T] tearline      : ", "[T] tearline      : "};
// Both language slots hold the same words, because a Text takes a pair even when nothing needs
// translating.
inline constexpr Text kTearlineBase{"--- Quorvex", "--- Quorvex"};
inline constexpr Text kTearlineReader{"--- Vellumor", "--- Vellumor"};
inline constexpr Text kKludges{"[K] view kludges  : ", "[K] mostra kludges: "};
inline constexpr Text kScreenSize{"[Z] screen size   : ", "[Z] dim.schermo   : "};
// Stands in place of a size in figures; the width prompt below offers the same choice as 0.
inline constexpr Text kTerminalSize{"the terminal's", "del terminale"};
inline constexpr Text kVideo{"[W] video writing : ", "[W] modo scrittura: "};
inline constexpr Text kVideoDirect{"Direct", "Diretto"};
inline constexpr Text kVideoBios{"Via BIOS", "Via BIOS"};
inline constexpr Text kMousePark{"[M] park mouse at : ", "[M] posiz. mouse  : "};
// Indexed from 0, the centre, to 4, bottom right, with the order the same in both languages.
inline constexpr Text kParkPlaces[] = {
    {"Center", "Centro"},
    {"Top left", "In alto a sinistra"},
    {"Top right", "In alto a destra"},
    {"Bottom left", "In basso a sinistra"},
    {"Bottom right", "In basso a destra"},
};
inline constexpr Text kViewer{"[V] extern. viewer: ", "[V] visore esterno: "};
inline constexpr Text kViewerUse{"[U] use ext.viewer: ", "[U] usa visore est: "};
// The order runs from least to most use, 0 to 2. The beep words above are separate constants
// instead, so the two sets can't be indexed alike.
inline constexpr Text kViewerUses[] = {
    {"Never", "Mai"},
    {"When invoked", "Quando richiesto"},
    {"Always", "Sempre"},
};
inline constexpr Text kUserList1{"[1] first userlist: ", "[1] prima userlist: "};
inline constexpr Text kUserList2{"[2] 2nd userlist  : ", "[2] 2nda userlist : "};
// The value is part of the label here: each language names itself, so showing the text in the
// current language already shows the right setting.
inline constexpr Text kLanguage{"[G] language      : English", "[G] lingua        : Italiano"};
// This line and the three after it end in dots instead of a colon, since no value follows them.
inline constexpr Text kNetmailFlags{"[F] netmail flags...", "[F] flags per la netmail..."};
inline constexpr Text kQuotes{"[Q] quotes...", "[Q] quotes..."};
inline constexpr Text kColours{"[L] colors...", "[L] colori..."};
inline constexpr Text kExport{"[E] exporting messages...", "[E] esportazione messaggi..."};
inline constexpr Text kExit{"[X] exit from Vellumor Setup", "[X] esce dal setup di Vellumor"};
// The quotes menu's texts declare this name and kAreaPrompt too. The separate namespaces keep them
// apart, but unqualified use becomes ambiguous where both are opened with using directives.
inline constexpr Text kSelect{"Select:", "Seleziona:"};

// The -1 named here is the entry that stands for no fixed area, the case the menu words as kAsk.
inline constexpr Text kAreaPrompt{"Area to enter when starting Vellumor (-1: Ask)",
                                  "Area in cui trovarsi all'inizio (-1: presenta il menu)"};
inline constexpr Text kUserPrompt{"User number to assume if /U is not specified (-1: No user,don't use lastread)",
                                  "Numero dell'utente che usa solitamente Vellumor (-1: nessuno)"};
// Enter on an empty line is described as the choice of the internal editor, the case
// kInternalEditor names.
inline constexpr Text kEditorPrompt{"Editor to use when accessing Vellumor from the console (Enter=Internal)",
                                    "Editor di testi da usare per scrivere i messaggi (Enter=editor interno)"};
inline constexpr Text kWidthPrompt{"Screen width (0: the terminal's)? ", "Larghezza dello schermo (0: quella del terminale)?"};
inline constexpr Text kLengthPrompt{"Screen length? ", "Lunghezza schermo?"};
inline constexpr Text kViewerPrompt{"String to invoke the external file viewer (like List, or TeX)",
                                    "Comando per invocare il visore esterno (come List o TeX"};
inline constexpr Text kUserList1Prompt{"Primary userlist (fidouser.lst) path and file name",
                                       "Path e nome del file della prima userlist (fidouser.lst)"};
inline constexpr Text kUserList2Prompt{"Secondary userlist (extended fidouser.lst) path and file name",
                                       "Userlist secondaria (fidouser.lst estesa)"};

}  // namespace reader::main_menu_texts
