// The texts of the setup's quotes menu and of its personal-quote entry box, in
// CP437, English and Italian.
#pragma once

#include "reader/setup/setup_console.h"

namespace reader::quotes_menu_texts {

// All the bracketed keys of this menu are the same in both languages, so runQuotesMenu needs only
// one set of cases.
inline constexpr Text kGeneralTitle{"---- General quotes ----", "---- Quoting generico ----"};
inline constexpr Text kPreamble{"[Q] quote preamble: ", "[Q] preambolo     : "};
inline constexpr Text kQuoteString{"[U] quote string  : ", "[U] margine sx    : "};
// The line ends are inside this text and the next, because the menu writes both without adding
// one.
inline constexpr Text kPlaceholders1{"%0=initials; %1=full name; %2=first name; %3=date and time; %4=date;\r\n",
                                     "%0=iniziali; %1=nome e cognome; %2=nome; %3=data ed ora; %4=data;\r\n"};
inline constexpr Text kPlaceholders2{"%5=time; %6=original subject; %7=original addressee; %8=address; %9=newline\r\n",
                                     "%5=ora; %6=soggetto; %7=destinatario; %8=indirizzo; %9=a capo\r\n"};
inline constexpr Text kPersonalTitle{"---- Personalized quotes ----", "---- Quoting personalizzato ----"};
inline constexpr Text kListLine{"[L] list all defined personal quotes", "[L] elenca tutti i personal quotes definiti"};
// The second option starts at column 36 here and in the change line, in both languages; the spaces
// between make up for the different lengths of the first option.
inline constexpr Text kAddLine{"[A] add a personal quote           [R] remove a personal quote",
                               "[A] aggiungi personal quote        [R] rimuovi un personal quote"};
inline constexpr Text kChangeLine{"[C] change a personal quote        [S] sort all personal quotes",
                                  "[C] cambia un personal quote       [S] ordinamento alfabetico"};
inline constexpr Text kTemplate{"[T] template for new messages: ", "[T] template nuovi messaggi: "};
// Around the YES or NO of the kludge quoting, which takes three columns.
inline constexpr Text kKludgesBefore{"[K] quote kludges :", "[K] quota i kludges :"};
// The spaces bring [M] to column 36, under [R] and [S]: in English 19 for the label, 3 for the
// answer and 13 spaces make 35, in Italian 21, 3 and 11. A change to the label needs the opposite
// change here.
inline constexpr Text kKludgesAfter{"             [M] return to main menu", "           [M] ritorna al menu pricipale"};
inline constexpr Text kKludgesYes{"YES", "YES"};
inline constexpr Text kKludgesNo{"NO", "NO"};
inline constexpr Text kSelect{"Select:", "Seleziona:"};

inline constexpr Text kPreamblePrompt{"String to entitle the quoted text",
                                      "Stringa da mettere prima del testo quotato"};
inline constexpr Text kQuoteStringPrompt{"String to place at the left margin of the quoted text",
                                         "Stringa da mettere sul margine sinistro del testo quotato"};
// Its 7 characters count towards the width of the box in which the template is edited, so a longer
// text would need a wider box.
inline constexpr Text kIntro{"Intro: ", "Intro: "};
inline constexpr Text kRemovePrompt{"Nome da rimuovere dalla lista", "Nome da rimuovere dalla lista"};
inline constexpr Text kRemoveNotFound{"Name not found - press any key", "Nome non trovato - premi un tasto"};
inline constexpr Text kSorting{"Sorting...", "Sorting..."};
inline constexpr Text kListFor{"For ", "Per "};
inline constexpr Text kListPreamble{"  Preamble: ", "  Preambolo: "};
inline constexpr Text kListMargin{"  Margin: ", "  Margine: "};
inline constexpr Text kPressAnyKey{"Press any key", "Premi un tasto"};

inline constexpr Text kListFull{"List is full, sorry - press any key", "Lista piena - premi un tasto"};
inline constexpr Text kChangePrompt{"Nome da modificare", "Nome da modificare"};
inline constexpr Text kChangeNotFound{"Name not found - press any key", "Name not found - press any key"};
// The letters P, M and A must remain those changeQuote tests for, in either language.
inline constexpr Text kWhatToChange{"What do you want to change: [P]reamble, [M]argin or [A]reas?",
                                    "Cosa vuoi cambiare: [P]reambolo, [M]argine o [A]ree?"};
inline constexpr Text kAreaPrompt{"Area to add/remove", "Area da aggiungere/rimuovere dalla lista?"};
// \x85 is the accented a of CP437. The space after it matters: a hex escape takes in every hex
// digit that follows, and the d of the next word is one.
inline constexpr Text kTooManyAreas{"Sorry: you've defined enought areas! Press any key",
                                    "Hai gi\x85 definito troppe aree! premi un tasto"};

// The entry box: the rows inside the frame, up to their fields.
inline constexpr Text kNameLabel{" Sender's name: ", " Nome mittente: "};
inline constexpr Text kQuoteStringLabel{" Quote string:  ", " Margine sx  :  "};
inline constexpr Text kPreambleLabel{" Quote preamble:", " Preambolo:"};
// Ends without a space because each area number is added with one in front.
inline constexpr Text kAreasLabel{"    Areas:", "     Aree:"};
// Shown in place of the label and numbers when the quote's list is empty.
inline constexpr Text kAllAreas{"    All Areas", "    Tutte le aree"};

}  // namespace reader::quotes_menu_texts
