// The English and Italian texts of the search and of the thread view, in CP437.
#pragma once

#include "reader/config/bilingual.h"

namespace reader::texts {

// The search form.
inline constexpr Bilingual kFindLabel{"Find: ", "Cerca: "};
// This label and kAreasLabel are nine columns wide in both languages, so what follows them can
// start in one column.
inline constexpr Bilingual kLookInLabel{"Look in: ", "Cerca in:"};
// The letter in brackets is the key in either language, so the Italian options keep it even where
// their word begins with another letter.
inline constexpr Bilingual kSenderOption{"From (F)", "Da (F)"};
inline constexpr Bilingual kAddresseeOption{"To (T)", "A (T)"};
inline constexpr Bilingual kSubjectOption{"Subject (S)", "Soggetto (S)"};
inline constexpr Bilingual kTextOption{"Text (B)", "Testo (B)"};
inline constexpr Bilingual kAreasLabel{"Areas:   ", "Aree:    "};
// One key, A, goes with this text and the next: the choice is a switch between the two.
inline constexpr Bilingual kThisAreaOption{"this area (A)", "quest'area (A)"};
inline constexpr Bilingual kEveryAreaOption{"every area (A)", "tutte le aree (A)"};
inline constexpr Bilingual kTypeTheText{"Type the text and press Enter; Esc cancels",
                                        "Scrivi il testo e premi Enter; Esc annulla"};
inline constexpr Bilingual kChooseWhere{"F T S B A change where to look; Enter searches; Esc cancels",
                                        "F T S B A cambiano dove cercare; Enter cerca; Esc annulla"};

// While searching, and after it.
inline constexpr Bilingual kSearching{"Searching area %d: %.30s - %d found (Esc stops)",
                                      "Cerco nell'area %d: %.30s - trovati %d (Esc interrompe)"};
inline constexpr Bilingual kNothingFound{"Nothing found - press any key",
                                         "Non ho trovato niente - premi un tasto"};
// The escapes are single CP437 bytes. A hex escape takes in every hex digit that follows, so a
// letter from a to f right after one would change the byte.
inline constexpr Bilingual kResultGone{"That message is no longer in the base - press any key",
                                       "Quel messaggio non c'\x8A pi\x97 - premi un tasto"};

// The list of messages found.
inline constexpr Bilingual kResultFrom{"From", "Da"};
inline constexpr Bilingual kResultSubject{"Subject", "Soggetto"};
inline constexpr Bilingual kResultFound{"Found", "Trovato"};
// A format given one int, the number of hits; both languages need the same %d.
inline constexpr Bilingual kFoundCount{" Found: %d", " Trovati: %d"};
// Goes straight after the count, hence the blank in front.
inline constexpr Bilingual kStoppedMark{" (stopped)", " (interrotta)"};
// The button texts here are six columns in both languages; a shorter word is filled with blanks.
inline constexpr Bilingual kFindButton{" FIND ", "CERCA "};

// The thread view of the message list.
inline constexpr Bilingual kThreadTitles{" msg# From                 Subject (by discussion)",
                                         " msg# Da                   Soggetto (per discussione)"};
inline constexpr Bilingual kPlainListButton{" LIST ", "ELENCO"};
inline constexpr Bilingual kTreeButton{" TREE ", "ALBERO"};

}  // namespace reader::texts
