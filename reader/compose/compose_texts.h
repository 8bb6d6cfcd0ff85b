// What the composition says to the user, in English and Italian, outside the
// header form's own screen. Accented letters are CP437 bytes: 0x85 a grave,
// 0x8A e grave, 0x95 o grave.
#pragma once

#include "reader/config/bilingual.h"

namespace reader::texts {

// The prompts of a new message and of the form's start.
inline constexpr Bilingual kMessageTo{"Message to: ", "Messaggio per: "};
inline constexpr Bilingual kForwardTo{"Forward message to: ", "Forward il messaggio a: "};
inline constexpr Bilingual kAddressLine{"\r\nAddress: ", "\r\nIndirizzo: "};
inline constexpr Bilingual kSubjectLine{"\r\nSubject: ", "\r\nSoggetto: "};
inline constexpr Bilingual kNotFound{">>>>>Not found!", ">>>>>Non trovato!"};
inline constexpr Bilingual kPickSysop{"Sysops of that name: choose with cursor keys and Enter (Esc: none)",
                                      "Sysop con quel nome: scegli con i cursori ed Enter (Esc: nessuno)"};
inline constexpr Bilingual kUnlistedAddress{"%s is not in the nodelist of day %s; post anyway? [y/N]",
                                            "%s non \x8A nella nodelist del giorno %s; spedisco lo stesso? [s/N]"};

// The form's boxes.
inline constexpr Bilingual kNewSender{"Insert new name for sender: ", "Nuovo nome del mittente: "};
inline constexpr Bilingual kNewRecipient{"Insert new name for recipient: ", "Nuovo nome del destinatario: "};
inline constexpr Bilingual kAddressBox{"Address: ", "Indirizzo: "};
inline constexpr Bilingual kNewSubject{"Insert new subject line:", "Nuovo soggetto:"};
inline constexpr Bilingual kConfirmAbort{"Confirm message abortion?", "Confermi l'abbandono del messaggio?"};
inline constexpr Bilingual kSaveOrigin{"Origin modified; save it?", "Origin cambiata - la salvo?"};

// After a forward.
inline constexpr Bilingual kLeaveOriginal{"Leave original message?", "Lascio l'originale?"};

// Before changing a message that was sent already.
inline constexpr Bilingual kSentWarning{
    "The message is flagged as Sent.\r\n"
    "Modifying it, you'll send it again.\r\n\n"
    "If you don't want this, please abort editing.\r\n\n",
    "Il messaggio \x8A marcato come gi\x85 spedito.\r\n"
    "Se lo modifichi, sar\x85 rispedito di nuovo.\r\n\n"
    "Se \x8A questo ci\x95 che vuoi, bene, altrimenti ti consiglio di abortire l'editing.\r\n\n"};
inline constexpr Bilingual kSentPressAnyKey{"Press any key to continue...", "Premi un tasto per continuare..."};

// A message the base refused to store; the text stays in the text file and
// the form stays open.
inline constexpr Bilingual kTextTooLong{"Text too long for one message: shorten it, then post - press any key",
                                   "Testo troppo lungo per un messaggio: accorcialo - premi un tasto"};
inline constexpr Bilingual kAreaFull{"This area is full: the message was not stored - press any key",
                                    "L'area \x8A piena: messaggio non salvato - premi un tasto"};
inline constexpr Bilingual kTextUnreadable{"Cannot read the text file MsgTmp: edit the body again - press any key",
                                           "Non posso leggere il file MsgTmp: riscrivi il testo - premi un tasto"};
inline constexpr Bilingual kWriteFailed{"The message could not be written to the base - press any key",
                                       "Non riesco a scrivere il messaggio nella base - premi un tasto"};

inline constexpr Bilingual kTextFileFailed{"Cannot write the text file MsgTmp - press any key",
                                          "Non posso scrivere il file MsgTmp - premi un tasto"};

}  // namespace reader::texts
