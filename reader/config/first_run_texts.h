// The English and Italian texts of the first run, in CP437. The two questions
// before the language is known are in English only.
#pragma once

#include "reader/config/bilingual.h"

namespace reader::texts {

// The question of the editor command; takes the offer below, or nothing.
inline constexpr Bilingual kAskEditor{
    "You must give me only one thing: what is the command to invoke your favourite\n"
    "text editor (%sEnter keeps the built-in one)? ",
    "Mi devi dire soltanto una cosa: che comando si usa per lanciare il tuo editor\n"
    "di testi preferito (%sInvio tiene quello interno)? "};
// The editor the environment names; takes the command and the variable.
inline constexpr Bilingual kOfferEditor{"\"%s\" as your $%s says; ", "\"%s\" come dice il tuo $%s; "};
inline constexpr Bilingual kConfigured{
    "OK, now Vellumor is configured;\nuse setup option ([U] key) to fine tuning all settings\n",
    "OK, ora Vellumor \x8A configurato;\nusa l'opzione di setup ([U]) per i ritocchi\n"};
inline constexpr Bilingual kCannotCreate{
    "I cannot create Vellumor.Cfg: these settings hold for this run only.\a\n",
    "Non posso creare Vellumor.Cfg: queste impostazioni valgono solo per ora.\a\n"};
inline constexpr Bilingual kPressAnyKey{"Press any key to continue\n", "Premi un tasto per continuare\n"};

}  // namespace reader::texts
