// What the composition says to the user, in English and Italian, outside the
// header form's own screen. Accented letters are CP437 bytes: 0x85 a grave,
// 0x8A e grave, 0x95 o grave.
#pragma once

#include <string_view>

#include "reader/toolkit/screen_toolkit.h"

namespace reader {

struct Bilingual {
  std::string_view english;
  std::string_view italian;
};

inline std::string_view say(const ScreenContext& ctx, const Bilingual& text) {
  return pick(ctx, text.english, text.italian);
}

namespace compose_text {

// The prompts of a new message and of the form's start.
inline constexpr Bilingual messageTo{"Message to: ", "Messaggio per: "};
inline constexpr Bilingual forwardTo{"Forward message to: ", "Forward il messaggio a: "};
inline constexpr Bilingual addressLine{"\r\nAddress: ", "\r\nIndirizzo: "};
inline constexpr Bilingual subjectLine{"\r\nSubject: ", "\r\nSoggetto: "};
inline constexpr Bilingual notFound{">>>>>Not found!", ">>>>>Non trovato!"};

// The form's boxes.
inline constexpr Bilingual newSender{"Insert new name for sender: ", "Nuovo nome del mittente: "};
inline constexpr Bilingual newRecipient{"Insert new name for recipient: ", "Nuovo nome del destinatario: "};
inline constexpr Bilingual addressBox{"Address: ", "Indirizzo: "};
inline constexpr Bilingual newSubject{"Insert new subject line:", "Nuovo soggetto:"};
inline constexpr Bilingual confirmAbort{"Confirm message abortion?", "Confermi l'abbandono del messaggio?"};
inline constexpr Bilingual saveOrigin{"Origin modified; save it?", "Origin cambiata - la salvo?"};

// After a forward.
inline constexpr Bilingual leaveOriginal{"Leave original message?", "Lascio l'originale?"};

// Before changing a message that was sent already.
inline constexpr Bilingual sentWarning{
    "The message is flagged as Sent.\r\n"
    "Modifying it, you'll send it again.\r\n\n"
    "If you don't want this, please abort editing.\r\n\n",
    "Il messaggio \x8A marcato come gi\x85 spedito.\r\n"
    "Se lo modifichi, sar\x85 rispedito di nuovo.\r\n\n"
    "Se \x8A questo ci\x95 che vuoi, bene, altrimenti ti consiglio di abortire l'editing.\r\n\n"};
inline constexpr Bilingual pressAnyKey{"Press any key to continue...", "Premi un tasto per continuare..."};

// A message the base refused to store; the text stays in the text file and
// the form stays open.
inline constexpr Bilingual tooLong{"Text too long for one message: shorten it, then post - press any key",
                                   "Testo troppo lungo per un messaggio: accorcialo - premi un tasto"};
inline constexpr Bilingual areaFull{"This area is full: the message was not stored - press any key",
                                    "L'area \x8A piena: messaggio non salvato - premi un tasto"};
inline constexpr Bilingual writeFailed{"The message could not be written to the base - press any key",
                                       "Non riesco a scrivere il messaggio nella base - premi un tasto"};

inline constexpr Bilingual textFileFailed{"Cannot write the text file MsgTmp - press any key",
                                          "Non posso scrivere il file MsgTmp - premi un tasto"};

}  // namespace compose_text
}  // namespace reader
