/*
 * Runs the installer's first questions on a text console and stores the answers in a PointSetup.
 * Each question page copies the setup into local strings, draws them with their labels, lets ask
 * edit them in place, then converts them and writes them back before pageConfirmed asks for
 * approval. After N the loop starts again from the stored values, so the user sees what the
 * conversion made of the answers. The labels and the column and row of each field are written
 * separately and must be changed together. An exception thrown during editing leaves the setup as
 * the current pass found it.
 */
#include "install/questionnaire.h"

#include <vector>

#include "install/choices.h"
#include "install/field_editor.h"
#include "platform/ascii_case.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace install {
namespace {

using platform::format;

// One field of a question page, edited as text.
struct Field {
  // Column and row count from 1, and the column has to be the one just after the drawn label.
  int column;
  int row;
  int width;
  FieldMode mode;
  // Points at a local string of the page, which editField changes in place; the string must
  // outlive the ask call.
  std::string* text;
};

// The fields asked under one explanation.
struct Question {
  std::vector<Field> fields;
  // Plain pointers, not copies: a text built at run time must stay alive and unchanged until ask
  // returns.
  const char* english;
  const char* italian;
};

// Asks the questions in order and edits the fields of each one after another. The list is const
// but the answers are not: they go out through each Field's text pointer.
void ask(Dialogue& d, const std::vector<Question>& questions) {
  for (const Question& question : questions) {
    // Clears the previous explanation first, or the end of a longer one would remain under a
    // shorter one.
    clearPromptArea(d.console);
    d.show(d.pick(question.english, question.italian));
    for (const Field& f : question.fields) editField(d.console, f.column, f.row, f.width, *f.text, f.mode);
  }
}

// The question after every page: only N shows the page again.
bool pageConfirmed(Dialogue& d) {
  clearPromptArea(d.console);
  d.show(d.pick("OK to continue? [Y/n]", "OK a continuare? [S/n]"));
  // The letter comes back in upper case, so n counts as N. Enter, Esc and other keys accept, which
  // is why the Italian S needs no test of its own.
  int key = d.key(true);
  d.line("");
  return key != 'N';
}

void labelAt(Dialogue& d, int row, const std::string& text) {
  d.console.gotoXY(1, row);
  d.show(text);
}

// The int parameter also widens the int8_t port, so it prints as a number and not as a character.
std::string number(int value) { return format("%d", value); }

}  // namespace

Language chooseLanguage(platform::Console& console) {
  console.writeText("Premi I se vuoi l'Italiano, E per l'Inglese\n");
  console.writeText("Press E for english language, I for Italian\n");
  Dialogue d{console};
  for (;;) {
    int key = d.key(true);
    if (key == 'I' || key == 'E') return key == 'I' ? Language::italian : Language::english;
  }
}

// The names are relative, so it works in the current directory. The other language's file is
// removed even when the rename fails; on a second run, with both files gone, the result is false.
bool installLanguageFile(Language language) {
  const bool italian = language == Language::italian;
  const bool renamed = platform::renameFile(italian ? "binkley.ita" : "binkley.eng", "binkley.lng");
  platform::removeFile(italian ? "binkley.eng" : "binkley.ita");
  return renamed;
}

bool explainAndAsk(Dialogue& d) {
  d.console.clearScreen();
  static const char* const english[] = {
      "What is a point?",
      "A point is a sophisticate system to exchange messages with other users",
      "of a modem-based network such as fidonet.",
      "Sefrin will help you in installing your point. If there are",
      "problems, ask the system administrator of your \"boss\" BBS.",
      "\nDo you really want to continue? [Y/N]",
  };
  static const char* const italian[] = {
      "Cosa e' un point?",
      "Un point e' un sofisticato sistema per scambiarsi i messaggi attraverso",
      "le reti di calcolatori su modem, come fidonet",
      "Con un point, vi collegherete al BBS che vi passa i messaggi (boss) per",
      "prelevare i messaggi delle aree che vi interessano e per spedire i vostri,",
      "il tutto adeguatamente compresso. Una volta scollegati, scompatterete la",
      "posta e vi risponderete con il vostro editor preferito (tutto off-line,",
      "mentre il contascatti non ticchetta!). Nella sessione di posta potrete",
      "anche scambiare files.",
      "Sefrin vi aiuta ad installare un point rapidamente e senza traumi.",
      "Se ci sono problemi, chiedi al sysop (operatore di sistema) del BBS a cui",
      "ti collegherai come point... un dato errato potrebbe scatenare la guerra",
      "termonucleare!!!",
      "\nSei sicuro di voler continuare? [S/N]",
  };
  if (d.italian())
    for (const char* text : italian) d.line(text);
  else
    for (const char* text : english) d.line(text);
  // When d.key throws, the assignment below does not happen, and this starting value makes the
  // test further down read as a refusal.
  int key = kStopKey;
  try {
    key = d.key(true);
  } catch (const StoppedByUser&) {
    // Ctrl-C here is the same no as N and Esc.
  }
  d.line("");
  if (key == 'N' || key == 27 || key == kStopKey) {
    d.line(d.pick("OK, We'll continue later", "Pazienza, continueremo poi...."));
    return false;
  }
  return true;
}

void modemPage(Dialogue& d, PointSetup& s) {
  do {
    std::string port = number(s.port);
    // Unsigned, because speeds such as 57600 do not fit a signed 16-bit number.
    std::string speed = format("%u", unsigned(s.speed));
    std::string locked = s.lockedPort ? d.pick("Y", "S") : "N";
    std::string init = s.initString;
    std::string terminal = s.terminalInit;
    std::string dial(1, s.dialMode);

    d.console.clearScreen();
    labelAt(d, 1, "Port         : COM" + port);
    labelAt(d, 2, "Baud         : " + speed);
    labelAt(d, 3, std::string("Locked port  : ") + (s.lockedPort ? "Y" : "N"));
    labelAt(d, 4, "Init string  : " + init);
    labelAt(d, 5, "Terminal mode: " + terminal);
    labelAt(d, 6, "Dialing      : " + dial + " (P=Pulse; T=tone)");

    // The port digit sits at column 19, behind the 18 characters that end in COM; the other fields
    // start at 16. Each width also limits the answer, 30 characters for the two modem strings.
    ask(d, {
        {{{19, 1, 1, FieldMode::asTyped, &port}},
         "First, let me know all about your modem\r\nWhere is it connected?",
         "Prima di tutto, devo conoscere tutto sul tuo modem!\r\nA che porta e' collegato?"},
        {{{16, 2, 5, FieldMode::asTyped, &speed}},
         "Select connection speed with the boss\r\nFor MNP5 modems, insert maximum speed multiplied by 2."
         "For v32bis/v42bis, multiply by 4.\r\n",
         "Impostare la velocita' di connessione con il boss\r\n"
         "Per MNP5, mettere la velocita' massima del proprio modem, moltiplicata per 2.\r\n"
         "Per v32bis/v42bis, moltiplicare per 4.\r\n"},
        {{{16, 3, 1, FieldMode::upperCase, &locked}},
         "Has the serial port speed to be locked?\r\nAnswer Y for MNP,HST,v32bis and v42bis modems, N otherwise.\r\n",
         "La velocita' della porta seriale dev'essere fissata?\r\n"
         "Rispondere S per modem MNP,HST,v32bis e v42bis; N altrimenti.\r\n"},
        {{{16, 4, 30, FieldMode::upperCase, &init}},
         "Modem initialization string\r\n| means carriage return.\r\n"
         "For MNP5/HST/v32bis/v42bis, remember to disable the speed adjust.\r\n"
         "See modem manual for more informations.\r\n",
         "Stringa di inizializzazione del modem.\r\n| significa Carriage Return.\r\n"
         "Per MNP5/HST/v32bis/v42bis, ricordarsi di disabilitare lo \"speed adjust\".\r\n"
         "Consultare il manuale del modem per ulteriori spiegazioni.\r\n"},
        {{{16, 5, 30, FieldMode::upperCase, &terminal}},
         "Initialization string to beused in terminal mode\r\n| = CR; see modeeem manual.\r\n",
         "Stringa di inizializzazione della modalita' terminale.\r\n| = CR; vedi inoltre il manuale del modem\r\n"},
        {{{16, 6, 1, FieldMode::upperCase, &dial}},
         "Mode to compose the phone number.\r\n"
         "Insert a P for pulse dialing (OK in Europe) or T for tone dialing (OK\r\nin the USA.\r\n",
         "Modalita' di composizione del numero.\r\n"
         "Mettere P per chiamata ad impulsi (OK in Europa), oppure T per la chiamata\r\n"
         "(OK negli USA e con le linee RFD).\r\n"},
    });

    s.port = typedInt8(port);
    // Five characters can exceed 16 bits, and the value then wraps: 99999 is stored as 99999 -
    // 65536 = 34463.
    s.speed = typedUint16(speed);
    // Anything but an answer starting with N locks the port, an emptied field too. The field is
    // edited in upper case, so n arrives as N, and Y and S need no telling apart.
    s.lockedPort = locked.empty() || locked[0] != 'N';
    s.initString = init;
    s.terminalInit = terminal;
    // An emptied answer keeps the mode: the mailer's dial prefix needs a letter.
    if (!dial.empty()) s.dialMode = char(platform::upperAscii(static_cast<unsigned char>(dial[0])));
  } while (!pageConfirmed(d));
}

// The fields are asked in three calls because the proposals for the packet password and the host
// depend on answers given earlier on the same page. The setup keeps its old values until the third
// call is over, and both proposals compare against them.
void addressPage(Dialogue& d, PointSetup& s) {
  do {
    std::string zone = number(s.zone), net = number(s.net), node = number(s.node), point = number(s.point);
    std::string domain = s.domain, user = s.userName, banner = s.banner, system = s.systemName;
    std::string phone = s.bossPhone, password = s.sessionPassword, fake = number(s.fakeNet);
    // An empty packet password stands for the session password, so the field shows that one
    // instead of a blank.
    std::string packetPassword = s.packetPassword.empty() ? s.sessionPassword : s.packetPassword;
    std::string host = s.bossHost;
    // The host that the stored address proposes, worked out before the address is edited, so that
    // a host typed by the user can be told from an earlier proposal.
    const std::string proposedBefore = binkpNetHost(s.zone, s.net, s.node);

    d.console.clearScreen();
    d.show(format("Zone    :%-20s \\\r\n", zone.c_str()));
    d.show(format("Net     :%-20s  |\r\n", net.c_str()));
    d.show(format("Node    :%-20s   >  This is your network address\r\n", node.c_str()));
    d.show(format("Point   :%-20s  |   (zone:net/node.point@domain)\r\n", point.c_str()));
    d.show(format("Domain  :%-20s /\r\n", domain.c_str()));
    d.show("User    :" + user + "\r\n");
    d.show("Banner  :" + banner + "\r\n");
    d.show("System  :" + system + "\r\n");
    d.show("Boss #  :" + phone + "\r\n");
    d.show("Password:" + password + "\r\n");
    d.show("Pkt pass:" + packetPassword + "\r\n");
    d.show("Fakenet :" + fake + "\r\n");
    d.show("Binkp   :" + host + "\r\n");

    // In the Italian texts the space after an escape such as \x85 also ends it: a letter from a to
    // f placed right behind would be read as part of the number.
    ask(d, {
        {{{10, 1, 5, FieldMode::asTyped, &zone},
          {10, 2, 5, FieldMode::asTyped, &net},
          {10, 3, 5, FieldMode::asTyped, &node},
          {10, 4, 5, FieldMode::asTyped, &point},
          {10, 5, 20, FieldMode::asTyped, &domain}},
         "Now, you'll have to insert your network address\r\nAsk the boss if you aren't sure about something",
         "Adesso dovrai compilare i 5 campi dell'indirizzo di rete\r\n"
         "Rivolgiti al boss se non sei sicuro di cosa scrivere"},
        {{{10, 6, 35, FieldMode::capitalised, &user}},
         "Your name",
         "Il tuo nome (solitamente, si mette prima il nome e poi il cognome)"},
        {{{10, 7, 60, FieldMode::asTyped, &banner}},
         "Your banner and origin string (the origin string is appended to every echomail\r\nmessages).",
         "Il tuo motto (comparir\x85 sia come origin, al termine dei messaggi echo, che in\r\nalcune connessioni)."},
        {{{10, 8, 60, FieldMode::asTyped, &system}},
         "Point name: it will appear during connections",
         "Il nome del point: comparir\x85 a chi ti connetti"},
        {{{10, 9, 30, FieldMode::asTyped, &phone}},
         "Your boss' phone number (the number of the BBS).\r\n",
         "Il numero di telefono del tuo boss (il numero che devi chiamare quando ti\r\ncolleghi)."},
        {{{10, 10, 8, FieldMode::asTyped, &password}},
         "Password you want to use for point operations",
         "La password che intendi usare per il point, concordata con il boss"},
    });
    // The packet password follows the session password until the user types another.
    if (packetPassword == s.sessionPassword) packetPassword = password;
    // With no password stored, typing pw as the session password makes pw the starting text of
    // this field; a packet password that differed from the old session password stays as it was.
    ask(d, {
        {{{10, 11, 8, FieldMode::asTyped, &packetPassword}},
         "The password of the mail packets, if your boss gave you one of its own;\r\n"
         "keep the session password if it did not",
         "La password dei pacchetti di posta, se il boss te ne ha data una a parte;\r\n"
         "lascia quella di sessione se non l'ha fatto"},
        {{{10, 12, 5, FieldMode::asTyped, &fake}},
         "The \"fakenet\" number. Leave 0 if your boss does not use any fakenet. It is\r\n"
         "necessary only if the boss uses some antiquate programs. Ask the sysop for\r\nthe code to enter",
         "Il \"fakenet\": alcuni BBS gestiti con programmi antiquati necessitano di questo\r\n"
         "numero. Se il BBS usa le \"4 dimensioni\", lascialo a zero, altrimento, chiedi\r\n"
         "al sysop (che ti sapr\x85 anche dire se \x8a necessario o no) quale codice inserire."},
    });
    // The boss's Internet host, once its address is known: the name the
    // binkp.net service gives every node is proposed, until the user types
    // another.
    const std::string proposed = binkpNetHost(typedInt16(zone), typedInt16(net), typedInt16(node));
    // If node 3 becomes 5 after N, the host proposed for node 3 equals proposedBefore and is
    // replaced by the one for node 5; a different host typed by the user is kept.
    if (host.empty() || host == proposedBefore) host = proposed;
    ask(d, {
        {{{10, 13, 60, FieldMode::asTyped, &host}},
         "The Internet address of your boss, to call it with binkd: its host name or IP\r\n"
         "address, and :port when it is not 24554. Ask the boss; the name proposed is\r\n"
         "the one binkp.net gives every node. Leave it empty if you don't use binkd.",
         "L'indirizzo Internet del tuo boss, per chiamarlo con binkd: il nome o\r\n"
         "l'indirizzo IP, e :porta se non \x8a la 24554. Chiedilo al boss; il nome\r\n"
         "proposto \x8a quello che binkp.net d\x85 ad ogni nodo. Vuoto se non usi binkd."},
    });

    // The conversion keeps 16 bits: a net typed as 40000 is stored as 40000 - 65536 = -25536, and
    // that is what the next pass shows.
    s.zone = typedInt16(zone);
    s.net = typedInt16(net);
    s.node = typedInt16(node);
    s.point = typedInt16(point);
    s.domain = domain;
    s.userName = user;
    s.banner = banner;
    s.systemName = system;
    s.bossPhone = phone;
    s.sessionPassword = password;
    // Equal passwords are stored as an empty packet password, so that a later change of the
    // session password still carries over to it.
    s.packetPassword = packetPassword == password ? "" : packetPassword;
    s.fakeNet = typedInt16(fake);
    s.bossHost = host;
  } while (!pageConfirmed(d));
}

void directoriesPage(Dialogue& d, PointSetup& s) {
  const auto& g = kDefaultUucpGateway;
  // The text names the built-in default and not the current answer, so it holds for each pass. It
  // is built outside the loop and lives to the end of the page, as the c_str pointers in the
  // questions need.
  const std::string gatewayEnglish = format(
      "Last informations I need: where is the UUCP gateway?\r\n"
      "If you don't know what to insert, leave the proposed address, %d:%d/%d: perhaps\r\n"
      "neither the boss nor the other points know it, and it is not very important.\r\n",
      g.zone, g.net, g.node);
  const std::string gatewayItalian = format(
      "Ultime informazioni necessarie: dove sta il gateway UUCP\r\n"
      "Se non lo sai (e forse non lo sa neanche il boss), lascia l'indirizzo %d:%d/%d;\r\n"
      "altrimenti metti l'indirizzo del gateway nei tre campi: zona, net e nodo",
      g.zone, g.net, g.node);
  do {
    std::string zone = number(s.uucpGateway.zone), net = number(s.uucpGateway.net);
    std::string node = number(s.uucpGateway.node);
    std::string temp = s.tempDir, packers = s.packerDir, packer = s.packer, args = s.packerArgs;

    d.console.clearScreen();
    d.show(format("UUCP gateway zone  : %-5s \\   This is the address (zone:net/node) of the\r\n", zone.c_str()));
    d.show(format("UUCP gateway net   : %-5s  >  nearest UUCP gateway, i.e.: of the bridge\r\n", net.c_str()));
    d.show(format("UUCP gateway node  : %-5s /   between your network and internet\r\n", node.c_str()));
    d.show("Temporary directory: " + temp + "\r\n");
    d.show("Packers directory  : " + packers + "\r\n");
    d.show("Packer to use      : " + packer + "\r\n");
    d.show(" parameters to add : " + args + "\r\n");

    // Directories and the packer name are turned to upper case, "/opt/pack" into "/OPT/PACK",
    // while the packer's parameters stay as typed, since the case of a switch can matter.
    ask(d, {
        {{{22, 1, 5, FieldMode::asTyped, &zone},
          {22, 2, 5, FieldMode::asTyped, &net},
          {22, 3, 5, FieldMode::asTyped, &node}},
         gatewayEnglish.c_str(),
         gatewayItalian.c_str()},
        {{{22, 4, 58, FieldMode::upperCase, &temp}},
         "Directory where temporary files will be stored (usually, on the fastest"
         "available unit with at least 500 Kb free).",
         "La directory dove staranno i files temporanei; di solito sull'unit\x85 pi\x97 veloce\r\n"
         "disponibile con almeno 500K liberi)."},
        {{{22, 5, 58, FieldMode::upperCase, &packers}},
         "Directory where programs to pack/unpack files (like PKZIP/PKUNZIP) are stored.\r\n",
         "La directory dove stanno i programmi per compattare/scompattare i files, come\r\n"
         "PKZIP, PKUNZIP, ARJ, LHA, ZOO, GUS, PKPAK, PKUNPAK, PKXARC....\r\n"
         "Lasciare in bianco se stanno nella dir. corrente."},
        {{{22, 6, 12, FieldMode::upperCase, &packer}},
         "Program to be used to compress outgoing file;\r\nensure you that the boss has the relative unpacker.",
         "Programma da usare per compattare i files di posta per il boss;\r\n"
         "assicuratevi che il boss abbia installato lo scompattatore relativo."},
        {{{22, 7, 30, FieldMode::asTyped, &args}},
         "Parameters to be passed to the packer for adding a file to an archive",
         "Parametri da passare al compattatore di cui sopra per aggiungere un file"
         "all'archivio con le migliori prestazioni."},
    });

    s.uucpGateway = {typedInt16(zone), typedInt16(net), typedInt16(node)};
    s.tempDir = temp;
    s.packerDir = packers;
    s.packer = packer;
    s.packerArgs = args;
  } while (!pageConfirmed(d));
}

}  // namespace install
