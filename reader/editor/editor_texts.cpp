/*
 * Keeps the editor's wording in two constant tables and hands out one by language. Both last for
 * the whole run, so the reference stays valid.
 */
#include "reader/editor/editor_texts.h"

namespace reader {
namespace {

constexpr EditorTexts kEnglish = {
    "ABORT ",
    " SAVE ",
    "F1: help",
    "Confirm message abortion?",
    "Only %d lines fit the editor; the rest is kept unchanged - press any key",
    "Cannot open the text file MsgTmp - press any key",
    "Cannot write the text file MsgTmp - press any key",
    "1 character could not be kept: shown as ? - press any key",
    "%zu characters could not be kept: shown as ? - press any key",
};

// Values match the fields of EditorTexts by position. The buttons have the English widths, 6, 6
// and 8, and \x95 is o with a grave accent in CP437.
constexpr EditorTexts kItalian = {
    "ANNULL",
    "SALVA ",
    "F1:aiuto",
    "Confermi l'abbandono del testo?",
    "Solo %d righe nell'editor; il resto resta invariato - premi un tasto",
    "Non posso aprire il file di testo MsgTmp - premi un tasto",
    "Non posso scrivere il file di testo MsgTmp - premi un tasto",
    "1 carattere non si pu\x95 tenere: diventa ? - premi un tasto",
    "%zu caratteri non si possono tenere: diventano ? - premi un tasto",
};

}  // namespace

const EditorTexts& editorTexts(bool italian) { return italian ? kItalian : kEnglish; }

}  // namespace reader
