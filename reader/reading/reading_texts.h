// The English and Italian texts of the reading screens, in CP437.
#pragma once

#include "reader/config/bilingual.h"

namespace reader::texts {

// Area selection.
inline constexpr Bilingual kSelectArea{
    "Select area with cursor keys (Enter accepts; PgUp/PgDn scrolls) or with mouse",
    "Seleziona l'area con i tasti di cursore ([Enter];[PgUp]/[PgDn]) o con il mouse"};

// Commands that need a user with last-read pointers.
inline constexpr Bilingual kUserNotEnabled{"User not enabled to this option! - Press any key.",
                                             "Utente non abilitato - premere un tasto"};
inline constexpr int kUserNotEnabledLength = 50;

// Unread mail: the new count of an area in the area list, the next area with
// new mail, the catch-up.
inline constexpr Bilingual kNewCount{"%d new", "%d nuovi"};
inline constexpr Bilingual kWideCounts{"%6d msgs %6d new", "%6d msg  %6d nuovi"};
inline constexpr Bilingual kWideTotal{"%6d msgs", "%6d msg"};
inline constexpr Bilingual kNoAreaWithNewMail{
    "No other area has new mail - Press any key.",
    "Nessun'altra area ha posta nuova - premere un tasto"};
inline constexpr Bilingual kCatchUpQuestion{
    "Mark every message of this area as read?",
    "Segno come letti tutti i messaggi dell'area?"};

// The sender's entry in the nodelist.
inline constexpr Bilingual kNoNodelist{"No nodelist compiled (quorvex nodelist FILE...) - press any key",
                                       "Nessuna nodelist compilata (quorvex nodelist FILE...) - premi un tasto"};
inline constexpr Bilingual kNotInNodelistShown{"%s is not in the nodelist of day %s - press any key",
                                               "%s non \x8A nella nodelist del giorno %s - premi un tasto"};
inline constexpr Bilingual kNodeTitle{"%s %s (nodelist of day %s)", "%s %s (nodelist del giorno %s)"};
inline constexpr Bilingual kNodeSystem{"System: %s", "Sistema: %s"};
inline constexpr Bilingual kNodePlace{"Place : %s   Sysop: %s", "Luogo  : %s   Sysop: %s"};
inline constexpr Bilingual kNodeFlags{"Flags : %s   Phone: %s", "Flags  : %s   Telefono: %s"};

// Personal-mail scan.
inline constexpr Bilingual kSearchingMessagesFor{
    "Searching messages for %s...\r\n",
    "Cerco i messaggi per %s...\r\n"};
inline constexpr Bilingual kNoMoreMessagesForYou{
    "No more messages for you - sorry - Press any key.",
    "Messaggi finiti - premere un tasto"};

// Message list: the button row.
inline constexpr Bilingual kListDeleteButton{"DELETE", " CANC "};
inline constexpr Bilingual kListAbortButton{"ABORT ", "ANNULL"};
inline constexpr Bilingual kListTextButton{" TEXT ", "TESTO "};

// Message list and viewer: the help button.
inline constexpr Bilingual kHelpButton{"?:HELP", "?:AIUT"};

// Origin selection.
inline constexpr Bilingual kOriginsFull{
    "You already have 256 origins; origin #255 will be lost - Press any key",
    "Hai gi\x85 256 origins; la #255 sar\x85 riscritta"};
inline constexpr Bilingual kSelectOrigin{
    "Select origin with cursors,Enter,PgUp/PgDn scrolls or mouse (Ins: create)",
    "Seleziona l'origin con i cursori,PgUp/PgDn ed Enter, o con il mouse (Ins:crea)"};

// Viewer: the header labels.
inline constexpr Bilingual kFromLabel{"From: ", "Da  : "};
inline constexpr Bilingual kToLabel{"To  : ", "A   : "};
inline constexpr Bilingual kSubjectLabel{"Subj: ", "Sogg: "};
inline constexpr Bilingual kDateLabel{"Date: ", "Data: "};
// The combined line of the shortest header.
inline constexpr Bilingual kFromToLine{"From %s To %s", "Da %s a %s"};

}  // namespace reader::texts
