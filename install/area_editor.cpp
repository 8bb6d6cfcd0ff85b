// The area editor and the point's subdirectories.
#include <optional>

#include "install/field_editor.h"
#include "install/questionnaire.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace install {
namespace {

// Shows the page that precedes the area list and holds it until a key is pressed. The accented
// letters are single bytes of the DOS code page, written as hex escapes. Such an escape takes in
// every hex digit that follows it, so a letter from a to f right after one would need the literal
// split there.
void explainAreas(Dialogue& d) {
  static const char* const english[] = {
      "Now, you'll have to establish which message areas you want to receive on the",
      "point.",
      "For each area, you'll have to insert the tag name, a description, how many",
      "messages you want to keep and how many days messages will be deleted after.",
      "Netmail area and bad messages area will be automatically created with area",
      "numbers 0 and 63; so, you have free areas from 1 to 62.",
      "\nPress any key to continue",
  };
  static const char* const italian[] = {
      "Ora dovrai stabilire quali aree messaggi tenere sul point.",
      "Per ogni area dovrai fornire il \"tag\", cioe' un nome in codice che ti sar\x85",
      "dal sysop, una descrizione, quanti messaggi al massimo vorrai tenere e dopo",
      "quanto cancellare i messaggi vecchi.",
      "Due aree saranno create automaticamente dal sistema: una \x8a l'area matrix, o",
      "netmail, che \x8a obbligatoria per tutti i points; l'altra \x8a un'area dove",
      "saranno messi tutti i messaggi scartati per una ragione o per l'altra (la",
      "\"bad messages\"). Queste due aree hanno rispettivamente numeri 0 e 63, e cos\x8d",
      "potrai ridefinire solo le aree dalla 1 alla 62.",
      "\nPremi un tasto per continuare",
  };
  d.console.clearScreen();
  if (d.italian())
    for (const char* text : italian) d.line(text);
  else
    for (const char* text : english) d.line(text);
  d.waitKey();
}

// Lets the user edit one area, field by field, on text copies of its values. The area is assigned
// only after the last field, so a Ctrl-C in any field, which leaves by exception, keeps it as it
// was. Esc gives up the edit of that field alone: editField's result is not looked at, and the
// next field follows.
void editArea(Dialogue& d, int n, SetupArea& area) {
  std::string description = area.description, tag = area.tag;
  std::string messages = platform::format("%d", area.maxMessages), days = platform::format("%d", area.maxDays);
  d.console.clearScreen();
  d.show(platform::format("Area        : %d\r\n", n));
  d.show(d.pick("Description : ", "Descrizione : ") + description + "\r\n");
  d.show("Tag         : " + tag + "\r\n");
  d.show(d.pick("Nr. of msgs : ", "Nr.messaggi : ") + messages + "\r\n");
  d.show(d.pick("Nr. of days : ", "Nr.giorni   : ") + days + "\r\n");

  // Rows must match the lines shown above: the area number is on row 1, so the description is on
  // row 2. The labels are 14 characters wide in both languages, so every field starts at column
  // 15.
  struct AreaField {
    int row, width;
    FieldMode mode;
    std::string* text;
    const char *english, *italian;
  } const fields[] = {
      {2, 40, FieldMode::asTyped, &description, "Area description", "Descrizione dell'area"},
      {3, 20, FieldMode::upperCase, &tag, "Tag name of the area", "Tag (nome in codice) dell'area"},
      {4, 5, FieldMode::asTyped, &messages, "Number of messages to be kept in this area",
       "Numero di messaggi da tenere nell'area"},
      {5, 5, FieldMode::asTyped, &days, "After this number of days, old messages will be deleted",
       "Numero di giorni dopo cui eliminare i messaggi vecchi"},
  };
  for (const AreaField& f : fields) {
    clearPromptArea(d.console);
    d.show(d.pick(f.english, f.italian));
    editField(d.console, 15, f.row, f.width, *f.text, f.mode);
  }
  area.description = description;
  area.tag = tag;
  area.maxMessages = typedInt16(messages);
  area.maxDays = typedInt16(days);
}

}  // namespace

// Shows the used areas and edits the one whose number is typed, until an empty line ends it. Each
// finished edit goes straight into s, and the list is redrawn from there on the next turn.
void areaEditor(Dialogue& d, PointSetup& s) {
  explainAreas(d);
  for (;;) {
    d.console.clearScreen();
    for (int i = 0; i < kSetupAreaCount; ++i) {
      const SetupArea& a = s.areas[size_t(i)];
      if (a.used())
        d.console.printText("%02d: %-40s %-20s %5d %5d\n", i, a.description.c_str(), a.tag.c_str(), a.maxMessages,
                            a.maxDays);
    }
    d.show(d.pick("Insert a number to edit an area, or press enter to leave",
                  "Inserisci un numero per inserire/variare un'area, o premi Enter per terminare"));
    const std::optional<std::string> line = d.console.readLineOrCancel(2, kStopKey);
    if (!line) throw StoppedByUser{};
    const std::string& typed = *line;
    if (typed.empty()) return;
    const int64_t n = platform::leadingNumber(typed);
    // The 64-bit value is tested before it is narrowed to int and used as an index; a number equal
    // to kSetupAreaCount is already refused.
    if (n < 0 || n >= kSetupAreaCount) {
      d.show(d.pick("Area number not valid - press any key", "Numero area non valido - premi un tasto"));
      d.waitKey();
      continue;
    }
    editArea(d, int(n), s.areas[size_t(n)]);
  }
}

// Makes the point's subdirectories and returns an empty string, or the name of the first one that
// is not there. The result of makeDirectory is not used: a directory that existed before counts as
// made. With msg present but in and out absent, the result is "in".
std::string makeSubdirectories(Dialogue& d) {
  d.console.clearScreen();
  for (const char* name : {"msg", "in", "out"}) platform::makeDirectory(name);
  std::string missing;
  for (const char* name : {"msg", "in", "out"})
    if (missing.empty() && !platform::directoryExists(name)) missing = name;
  if (!missing.empty()) return missing;
  if (d.italian()) {
    d.line("La directory corrente conterra' tutti i files eseguibili e di configurazione.");
    d.line("inoltre, sono state create le seguenti sottodirectories:");
    d.line("MSG : dove staranno i messaggi da leggere");
    d.line("IN  : per i files appena ricevuti");
    d.line("OUT : per i files ancora da spedire");
  } else {
    d.line("Current directory will contain all executable and configuration files");
    d.line("I created these subdirectories:");
    d.line("MSG : it will contain messages");
    d.line("IN  : to store received files");
    d.line("OUT : where outgoing file will be held");
  }
  return "";
}

}  // namespace install
