/*
 * Keeps the wording of seven help pages as compile-time string tables and hands one out by page
 * and language. Each page has an English and an Italian table, and kPages joins them, with their
 * titles, into pairs ordered like HelpPageId. helpText() only indexes that table and picks one
 * half, so no text is built or copied at run time. What it returns views the arrays here, which
 * last as long as the program. Nothing here draws, so line breaks, column padding and indents are
 * part of the strings themselves.
 */
#include "reader/toolkit/help_texts.h"

#include <array>

namespace reader {
namespace {

using namespace std::string_view_literals;

// Used as the title of both the English and the Italian viewer page, so a change here shows in
// both languages.
constexpr std::string_view kViewerTitle = "Vellumor main (text-viweing) screen help";

// The two columns are made with blanks inside the strings: the left text is filled to 39
// characters, so the right one starts at the 40th. In the first row 28 characters of text take 11
// blanks; a text that changes length needs its padding changed too. The sv suffix matters because
// std::array deduces its element type from the entries and HelpText wants a span of string views.
// The count is deduced as well, so a row can be added without touching a number.
constexpr std::array kViewerEnglish = {
    "[<-] or [P] previous message           [R] reply"sv,
    "[->] or [N] next message               [Ins] or [I] insert a new message"sv,
    "[PgUp] or [L] repeat last page         [Canc] or [D] delete/undelete message"sv,
    "[PgDn] or [C] next page                [K] lock/unlock"sv,
    "[Home] or [<] goto first message       [F] forward to..."sv,
    "[End] or [>] goto last message         [X] export to file"sv,
    "[G] goto message number...             [V] invoke external viewer"sv,
    "[+]/[-] follow reply chain             [!] view/hide kludges"sv,
    "[Ctrl-End] last message read           [J] jump to DOS"sv,
    "[A] change area                        [?], [F1] or [ESC] this page"sv,
    "[4] scan messages for me               [S] stop reading (exit form editor)"sv,
    "[T] view message list                  [U] setup"sv,
    "[M] modify message                     [/] find text (again: the list found)"sv,
    "[W] next area with new mail            [Z] catch up: all of the area read"sv,
    "[Q] the sender's system in the nodelist"sv,
};

// The same commands row for row as the English table, with the same 39-character left column: the
// first row has 31 characters of text and 8 blanks. The compiler does not compare the tables, so a
// command added to one has to be added to the other by hand.
constexpr std::array kViewerItalian = {
    "[<-] o [P] messaggio precedente        [R] rispondi"sv,
    "[->] o [N] messaggio successivo        [Ins] o [I] inserisci nuovo messaggio"sv,
    "[PgUp] o [L] pagina precedente         [Canc] o [D] cancella o recupera msg."sv,
    "[PgDn] o [C] pagina successiva         [K] lock/unlock del messaggio"sv,
    "[RitCr] o [<] primo messaggio          [F] forwarda ad un'altra persona"sv,
    "[Fine] o [>] ultimo messaggio          [X] esporta su file"sv,
    "[G] vai al messaggio numero...         [V] visore esterno"sv,
    "[+] e [-] segue la catena dei replies  [!] visualizza/nascone di kludges"sv,
    "[Ctrl-End] ultimo messaggio letto      [J] shell a DOS"sv,
    "[A] cambia area                        [?] o [F1] questa schermata"sv,
    "[4] scansione messaggi per te          [S] esce dall'editor"sv,
    "[T] entra nell'elenco messaggi         [U] modifica configurazione"sv,
    "[M] modifica messaggio                 [/] cerca un testo (ancora: i trovati)"sv,
    "[W] prossima area con posta nuova      [Z] segna come letta tutta l'area"sv,
    "[Q] il sistema del mittente nella nodelist"sv,
};

// Sentences are broken by hand, one entry per screen line. The line ending in "with the mouse" is
// already 79 characters long, so a longer wording has to move words to the next entry to stay
// within 80 columns.
constexpr std::array kMessageListEnglish = {
    "In this screen you can browse, select and delete messages"sv,
    ""sv,
    "Select a message with cursor keys and press [Enter], or point it with the mouse"sv,
    "and then click on TEXT button, or double click the message to go to that"sv,
    "message."sv,
    "Select a message with cursor keys and press [Del], or point it and click on"sv,
    "DELETE button, to delete/undelete it."sv,
    "Click on up and down buttons, or use [PgUp]/[PgDn] keys to scroll message list."sv,
    "Click on ABORT button or press [Esc] to return to the text-viewing screen"sv,
    "without changing message."sv,
    "Press [?] or [F1], or click on HELP button, to have this screen."sv,
    "Press [J] to jump to an Operating System shell, or [S] to exit Vellumor."sv,
    "Press [T] to see the discussions as trees, and [T] again for the plain list;"sv,
    "press [/] to find a text in the messages."sv,
    "[Home] and [End] go to the first and the last message; [Z] marks every message"sv,
    "of the area as read (it asks first)."sv,
};

// Has 17 entries where the English table has 16. That is fine, because each HelpText carries the
// length of its own span and the halves of a pair need not match. Accents are written as a
// trailing apostrophe here, as in giu', which keeps the table plain ASCII.
constexpr std::array kMessageListItalian = {
    "In questa schermata puoi scorrere, selezionare e cancellare messaggi"sv,
    ""sv,
    "Seleziona un messaggio con i tasti di cursore o con il mouse, poi premi"sv,
    "[Enter] o clicca sul bottone TESTO, o fai un doppio click sul messaggio per"sv,
    "selezionarlo e vederlo."sv,
    "Seleziona il messaggio e poi premi [Del], o clicca sul bottone CANC, per"sv,
    "cancellarlo."sv,
    "Clicca sui bottoni di su e giu', o usa [PgUp] e [PgDn] per vedere il resto"sv,
    "della lista."sv,
    "Clicca su ANNULL o premi [Esc] per tornare in modalita' visione testo senza"sv,
    "cambiare messaggio.."sv,
    "Con il tasto [?] o [F1], od il bottone AIUTO, otterrai questo schermo."sv,
    "Con [J] aprirai una shella DOS, mentre con [S] abbandonerai l'editor."sv,
    "Con [T] vedrai le discussioni ad albero, e con [T] di nuovo l'elenco semplice;"sv,
    "con [/] cercherai un testo nei messaggi."sv,
    "[RitCr] e [Fine] vanno al primo e all'ultimo messaggio; [Z] segna come letti"sv,
    "tutti i messaggi dell'area (chiedendo prima)."sv,
};

// Its entry in kPages sets blankLinesBeforePrompt to 2, while the pages that give no number keep
// the default of 1.
constexpr std::array kAreaSelectionEnglish = {
    "Select the message area you want to enter."sv,
    "Cursor keys and mouse: select area"sv,
    "[Enter] or mouse click: enter selected area"sv,
    "[Esc]: return to previously selected area"sv,
    "[S]: exit to DOS"sv,
    "[J]: shell to DOS"sv,
    "[Home]/[End]: first/last area"sv,
    "[?] or [F1]: this help"sv,
    "Each area shows how many of its messages are new to you."sv,
};

// The Italian half repeats the 2 for blankLinesBeforePrompt in kPages; changing it in one half
// alone would space the closing prompt differently in the two languages.
constexpr std::array kAreaSelectionItalian = {
    "Seleziona l'area a cui vuoi accedere"sv,
    "Tasti di cursore e mouse: seleziona l'area"sv,
    "[Enter] od un click: entra nell'area selezionata"sv,
    "[Esc]: ritorna all'area precedentemente selezionata"sv,
    "[S] abbandona l'editor"sv,
    "[J] shella a DOS"sv,
    "[RitCr]/[Fine]: prima/ultima area"sv,
    "[?] o [F1]: questa schermata"sv,
    "Ogni area mostra quanti dei suoi messaggi sono nuovi per te."sv,
};

// Letters have a meaning per page: [S] is the subject here, the way out on the area page and a
// receipt flag on the flags page. A text must therefore be shown under the page whose keys it
// describes. The entry starting with four blanks continues the one above it, lined up with the
// text after the bracketed key.
constexpr std::array kCompositionKeysEnglish = {
    "[F] change sender's name"sv,
    "[T] change recipient's name (and address, if area is netmail: the user lists"sv,
    "    and the nodelist's sysops are looked up)"sv,
    "[S] change subject"sv,
    "[A] change area"sv,
    "[O] change origin line, if area is echomail"sv,
    "[B] change message text (body)"sv,
    "[Space] or [Enter]: saves the message"sv,
    "[?] or [F1] this help"sv,
    "[X] or [Esc] abort message"sv,
    "[J] jump to a DOS shell"sv,
};

// The second entry ends in the middle of a sentence and the third carries on, so the two have to
// stay next to each other and in this order.
constexpr std::array kCompositionKeysItalian = {
    "[F] modifica il nome del mittente"sv,
    "[T] modifica il nome (e l'indirizzo) del destinatario; l'indirizzo si cerca"sv,
    "    nelle userlist e fra i sysop della nodelist"sv,
    "[S] altera il soggetto"sv,
    "[A] permette di usare un'altra area per spedire il messaggio"sv,
    "[O] seleziona un'altra linea di origin, nelle aree echo"sv,
    "[B] cambia il testo del messaggio"sv,
    "[Spazio] o [Enter] salva (spedisce) il messaggio"sv,
    "[?] o [F1] presenta questa schermata"sv,
    "[X] o [Esc] abbandona le modifiche"sv,
    "[J] apre una shella DOS"sv,
};

// An entry without a bracketed key belongs to the flag above it; its four blanks equal the width
// of "[Q] ". The empty entry is an empty line that sets the closing warning apart from the list of
// flags.
constexpr std::array kCompositionFlagsEnglish = {
    "With this menu you can toggle all these message flags:"sv,
    "[P] private: only the addressee (and his sysop) will be able to read it"sv,
    "[C] crash: the message will be delivered immediately with a direct call"sv,
    "[H] hold: the message will wait until the addressee will call your system"sv,
    "[K] kill: the message will be deleted after sending"sv,
    "[E] file att.: the file indicated in the subject will be sent with the msg."sv,
    "[Q] file rq.: the file(s) specified in the subject will be requested to the"sv,
    "    system that will receive the message; if it has a password to request"sv,
    "    files, place the password after the file name, separated by a bang (!)"sv,
    "[U] update rq.: like [Q], but the file will be sent only if it is newer than"sv,
    "    the corresponding existing file on your disk"sv,
    "[R] RR rq.: it indicates that you want a return receipt for your message;"sv,
    "    not all mailers handle it, and there is also an alternate way to request"sv,
    "    a return receipt: by placing a *RR* in the subject"sv,
    "[I] audit rq.: when you request the \"audit\" for your message"sv,
    "[S] is return receipt: it is considered like an answer generated by a ghost"sv,
    "    writer (like QUORVEX RR or QUORVEX GHOST)"sv,
    ""sv,
    "Warning: in echomail areas you cannot use all these flags: they work only in"sv,
    "#NETMAIL area"sv,
};

// Accented letters are CP437 bytes: 0x85 a grave, 0x8A e grave, 0x97 u grave.
constexpr std::array kCompositionFlagsItalian = {
    "Con questo menu puoi mettere e togliere questi flags:"sv,
    "[P] provato: solo destinario e sysop lo potranno leggere"sv,
    "[C] crash: spedizione diretta ed immediata"sv,
    "[H] hold: il messaggio sara' trattenuto finche' il destinatario non chiamer\x85"sv,
    "[K] kill: il messaggio sara' cancellato dop la spedizione"sv,
    "[E] file attach: il file indicato nel soggetto sar\x85 spedito con il messaggio"sv,
    "[Q] file request: i files specificati nel soggetto saranno richiesti al"sv,
    "    sistema che ricever\x85 il messaggio; se questi ha una password, \x8A da"sv,
    "    mettere dopo il nome del file, separata con un punto esclamativo"sv,
    "[U] update request: come file request, ma il file vi verr\x85 inviato solo se \x8A"sv,
    "    pi\x97 recente di quello che avete gi\x85"sv,
    "[R] Return Receipt Request: indica che desiderate una ricevuta di ritorno;"sv,
    "    non tutti i mail processor la supportano e c'e\x8A anche un altro metodo per"sv,
    "    richiederla: mettere un *RR* nel soggetto"sv,
    "[I] audit request: per generare una richiesta di \"audit\""sv,
    "[S] is return receipt: fa considerare il vostro messaggio come generato da un"sv,
    "    robot come QUORVEX RR o QUORVEX GHOST"sv,
    ""sv,
    "ATTENZIONE: questi flags non si dovrebbero usare nelle aree echo, ma solo in"sv,
    "#NETMAIL"sv,
};

// Buttons are named by their labels, SAVE, ABORT and HELP. These are plain literals, so they do
// not follow when a label on the screen is changed.
constexpr std::array kEditorEnglish = {
    "[Ctrl-J]: shell to DOS"sv,
    "[Ctrl-Y]: delete line"sv,
    "[Ctrl-Z] or clicking on SAVE: save and terminate message"sv,
    "[Esc] or clicking on ABORT: abort message (without saving!)"sv,
    "[F1] or clicking on HELP: this help screen"sv,
};

// Names the buttons SALVA, ANNULL and AIUTO, the Italian counterparts of the labels in the English
// table, in the same order of entries.
constexpr std::array kEditorItalian = {
    "[Ctrl-J]: shell a DOS"sv,
    "[Ctrl-Y]: cancella la linea del cursore"sv,
    "[Ctrl-Z] o click su SALVA: salva ed esce"sv,
    "[Esc] o click su ANNULL: esce senza salvare il testo"sv,
    "[F1] o click su AIUTO: mostra questa schermata"sv,
};

// The third entry is empty on purpose: it leaves a line between what the list shows and how to use
// it.
constexpr std::array kSearchResultsEnglish = {
    "In this screen you see the messages that hold the text you looked for: area,"sv,
    "number, sender, subject and the line where the text was found."sv,
    ""sv,
    "Select a message with cursor keys and press [Enter], or point it with the mouse"sv,
    "and click on TEXT button, or double click it, to read it; while you read it,"sv,
    "[/] brings you back to this list."sv,
    "Click on up and down buttons, or use [PgUp]/[PgDn] keys to scroll the list."sv,
    "Press [/] or click on FIND button to look for another text."sv,
    "Click on ABORT button or press [Esc] to return without changing message."sv,
    "Press [?] or [F1], or click on HELP, to have this screen; [S] exits Vellumor."sv,
    "[Home] and [End] go to the first and the last message found."sv,
};

// The \x8A in the second entry is an e grave in CP437. A hex escape takes in every hex digit that
// follows it, so the blank after it also ends the escape; a letter from a to f put directly behind
// it would be read as part of the number.
constexpr std::array kSearchResultsItalian = {
    "In questa schermata vedi i messaggi che contengono il testo cercato: area,"sv,
    "numero, mittente, soggetto e la riga in cui il testo \x8A stato trovato."sv,
    ""sv,
    "Seleziona un messaggio con i tasti di cursore e premi [Enter], o clicca sul"sv,
    "bottone TESTO, o fai un doppio click sul messaggio, per leggerlo; mentre lo"sv,
    "leggi, [/] ti riporta a questo elenco."sv,
    "Clicca sui bottoni di su e giu', o usa [PgUp] e [PgDn] per vedere il resto."sv,
    "Con [/] o il bottone CERCA cerchi un altro testo."sv,
    "Clicca su ANNULL o premi [Esc] per tornare senza cambiare messaggio."sv,
    "Con [?], [F1] o il bottone AIUTO avrai questo schermo; [S] abbandona l'editor."sv,
    "[RitCr] e [Fine] vanno al primo e all'ultimo messaggio trovato."sv,
};

// Holds two HelpText values that own no text: their titles and lines are views, so whatever they
// are made from has to outlive them. The constants above do.
struct HelpTextPair {
  // Comes first because kPages fills the pairs by position. Both members have the same type, so
  // halves given in the wrong order would still compile and show the wrong language.
  HelpText english;
  HelpText italian;
};

// Indexed by the numeric value of HelpPageId, so the order here must be the order of its
// enumerators: areaSelection is 2 and finds the third pair. The size comes from the entries and is
// not checked against the enum, so a new page needs its enumerator and its pair at the same
// position.
const HelpTextPair kPages[] = {
    {{kViewerTitle, kViewerEnglish}, {kViewerTitle, kViewerItalian}},
    {{"Message list", kMessageListEnglish}, {"Elenco messaggi", kMessageListItalian}},
    {{"Message area selection", kAreaSelectionEnglish, 2},
     {"Selezione dell'area messaggi", kAreaSelectionItalian, 2}},
    {{"Change message header", kCompositionKeysEnglish},
     {"Modifica dell'intestazione del messaggio", kCompositionKeysItalian}},
    {{"Message flags", kCompositionFlagsEnglish}, {"Flags dei messaggi", kCompositionFlagsItalian}},
    {{"Message editor", kEditorEnglish}, {"Editor dei messaggi", kEditorItalian}},
    {{"Messages found", kSearchResultsEnglish}, {"Messaggi trovati", kSearchResultsItalian}},
};

}  // namespace

// Returns a reference into kPages, valid for the whole run and not to be freed by the caller. The
// page must be one of the named enumerators, since the index is not checked.
const HelpText& helpText(HelpPageId page, bool italian) {
  // The cast is needed because an enum class does not turn into an index by itself.
  const HelpTextPair& pair = kPages[size_t(page)];
  // For editor and true this gives the sixth pair's Italian half, titled "Editor dei messaggi".
  return italian ? pair.italian : pair.english;
}

}  // namespace reader
