/*
 * Carries out the installation from the search for quorvex to the closing message. installPoint
 * sets the order: the questions come first, then the files and directories are written, and
 * quorvex commands make the base, post the first messages and write the manual. The steps share
 * one Run, which holds the answers, the failed commands and the names of what was written. A
 * failed command is noted there and most steps go on, while RunStopped and StoppedByUser unwind to
 * runInstaller, which tells what was written. The installer removes its own program only when no
 * command failed.
 */
#include "install/installer.h"

#include <algorithm>
#include <filesystem>

#include "install/choices.h"
#include "install/dialogue.h"
#include "install/point_files.h"
#include "install/questionnaire.h"
#include "install/quorvex_program.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace install {
namespace {

using platform::format;

constexpr const char* kSetupLog = "inspoint.log";
constexpr const char* kManualFile = "quorvex.doc";
constexpr const char* kMessageFile = "msgtmp";
constexpr size_t kSummaryWidth = 79;  // one screen line

// A command that did not succeed: its word and the last line it wrote on its
// error output (the screen it was shown on is cleared by later steps).
struct FailedCommand {
  std::string word;
  std::string reason;
};

// Trims line ends and bells from the end, then takes what follows the last line break.
// "opening\r\nno space\a\n" gives "no space", and an empty text gives an empty line. Bells inside
// the line are dropped too, so that the summary does not beep when it shows the line.
std::string lastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r' || trimmed.back() == '\a'))
    trimmed.pop_back();
  size_t start = trimmed.find_last_of("\r\n");
  std::string line = start == std::string::npos ? trimmed : trimmed.substr(start + 1);
  std::erase(line, '\a');
  return line;
}

// Ends the run with a text on the screen.
struct RunStopped {
  // Already in the run's language, as runInstaller prints it unchanged.
  std::string text;
};

// The state handed from step to step. The dialogue is only referred to, so it must outlive the
// run. runInstaller fills the members by position, so a new or moved member has to be matched
// there.
struct Run {
  Dialogue& d;
  std::string quorvex;
  PointSetup setup;
  std::vector<FailedCommand> failed;
  // While this is false, a stopped run speaks both languages.
  bool languageChosen = false;
  // What the run has written so far, in order, for a run that stops.
  std::vector<std::string> written;
};

// Keeps the order of first writing and drops repeats: the log is noted again by each command that
// writes to it, but is listed once.
void noteWritten(Run& run, const std::string& what) {
  if (std::find(run.written.begin(), run.written.end(), what) == run.written.end()) run.written.push_back(what);
}

// Runs one quorvex command; its screen output and its error output are shown.
// A failure is said at once and kept for the end of the run.
bool runCommand(Run& run, const std::vector<std::string>& words, Output output, const std::string& file) {
  // Puts the text so far on the screen before quorvex starts, since nothing more is shown until
  // its result is back.
  run.d.console.flush();
  QuorvexRun result = runQuorvex(run.quorvex, words, output, file);
  // A program that cannot be started ends the whole run, unlike one that starts and fails: every
  // later command would need the same program.
  if (!result.started)
    throw RunStopped{format(run.d.pick("I cannot start quorvex (%s): the installation stops here.",
                                       "Non posso avviare quorvex (%s): l'installazione si ferma qui."),
                            result.startError.c_str())};
  // Noted before success is tested, so that the file of a command that fails is still listed as
  // written.
  if (output != Output::captured) noteWritten(run, file);
  run.d.console.writeProgramOutput(result.output);
  run.d.console.writeProgramOutput(result.errors);
  run.d.console.flush();
  // The error output belongs in the log too, after what the command wrote there.
  if (output != Output::captured && !result.errors.empty()) {
    platform::File log = platform::File::open(file, platform::FileMode::append);
    if (log) log.write(result.errors.data(), result.errors.size());
  }
  if (result.succeeded()) return true;
  // A command ended by a signal is reported as "signal 11", for example; otherwise the exit code
  // stands alone, as in "2".
  std::string how = result.signal != 0 ? format("signal %d", result.signal) : format("%d", result.exitCode);
  run.d.line(format(run.d.pick("quorvex %s failed (exit %s)", "quorvex %s non e' riuscito (uscita %s)"),
                    words[0].c_str(), how.c_str()));
  run.failed.push_back({words[0], lastLine(result.errors)});
  return false;
}

// Turns a command's redirection into arguments for runCommand. startLog replaces the log, so it
// belongs to the first command that logs: used later, it would wipe out what earlier commands had
// written. appendLog leaves the switch and is handled by the last line.
bool runSetupCommand(Run& run, const SetupCommand& command) {
  switch (command.redirect) {
    case SetupCommand::toScreen: return runCommand(run, command.words, Output::captured, "");
    case SetupCommand::startLog: return runCommand(run, command.words, Output::replace, kSetupLog);
    case SetupCommand::appendLog: break;
  }
  return runCommand(run, command.words, Output::append, kSetupLog);
}

// Writes a whole file or ends the run by throwing, so callers have no result to check. A temporary
// file is left out of the list of written files, because the run deletes it again.
void writeOrStop(Run& run, const std::string& name, const std::string& bytes, bool temporary = false) {
  if (!writeWholeFile(name, bytes))
    throw RunStopped{format(run.d.pick("I cannot write %s: the installation stops here.",
                                       "Non posso scrivere %s: l'installazione si ferma qui."),
                            name.c_str())};
  if (!temporary) noteWritten(run, name);
}

// A point already here is replaced only when the user says so.
bool mayReplaceExistingPoint(Dialogue& d) {
  // Either file alone is enough to make the installer ask.
  if (!platform::fileExists("NodeInfo.Cfg") && !platform::fileExists("MSG\\BaseDesc.Vyn")) return true;
  d.line(d.pick("This directory already holds a point (NodeInfo.Cfg or the message base in MSG).",
                "Questa directory contiene gia' un point (NodeInfo.Cfg o la base messaggi in MSG)."));
  d.line(d.pick("Installing again replaces its configuration and its list of areas.",
                "Installando di nuovo, la sua configurazione e le sue aree saranno sostituite."));
  d.show(d.pick("Install again all the same? [y/N] ", "Installo di nuovo lo stesso? [s/N] "));
  int key = d.key(true);
  d.line("");
  // Y and S both mean yes in either language. The key comes back upper-cased, so small letters
  // count as well; any other key, Enter included, means no.
  if (key == 'Y' || key == 'S') return true;
  d.line(d.pick("Nothing changed.", "Non ho cambiato niente."));
  return false;
}

// Writes the mailer's configuration, then runs the commands that make the base and each area. The
// first of baseCommands must be the one that makes the base, and the list must not be empty: its
// failure ends the run, while a later failure is only recorded by runCommand.
void configureMailerAndBase(Run& run) {
  Dialogue& d = run.d;
  d.line(d.pick("Generating configuration files", "Generazione files di configurazione"));
  d.line("Binkley.Cfg...");
  writeOrStop(run, "Binkley.Cfg", mailerConfig(run.setup));
  d.line("Message Base...");
  std::vector<SetupCommand> commands = baseCommands(run.setup);
  // Without its base nothing else can be set up.
  if (!runSetupCommand(run, commands.front()))
    throw RunStopped{d.pick("The message base could not be made: see inspoint.log. The installation stops here.",
                            "Non ho potuto creare la base messaggi: vedi inspoint.log. L'installazione si ferma "
                            "qui.")};
  // These names are noted only now, because the command that has just succeeded is what makes
  // them.
  noteWritten(run, "NodeInfo.Cfg");
  noteWritten(run, d.pick("the message base in msg", "la base messaggi in msg"));
  // Starts at 1 because the first command has already run. The command stands on the left of the
  // test, so it runs whatever its name is, and binkd.cfg is noted only when binkdconfig succeeded.
  for (size_t i = 1; i < commands.size(); ++i)
    if (runSetupCommand(run, commands[i]) && commands[i].words[0] == "binkdconfig") noteWritten(run, "binkd.cfg");

  for (int index = 0; index < kSetupAreaCount; ++index) {
    std::vector<SetupCommand> area = areaCommands(run.setup, index);
    // An index without commands is passed over silently, without an "Area#" line.
    if (area.empty()) continue;
    d.line(format("Area#%d", index));
    for (const SetupCommand& command : area) runSetupCommand(run, command);
  }
}

void writeNodelistAndReaderConfig(Run& run) {
  Dialogue& d = run.d;
  d.line(d.pick("Generating nodelist files...", "Genero i files di nodelist..."));
  writeOrStop(run, "nodelist.idx", nodelistIndex(run.setup));
  writeOrStop(run, "nodelist.dat", nodelistData(run.setup));

  d.console.clearScreen();
  // The text goes out through show, which adds no line end, so it carries its own "\r\n". The lone
  // "\n" before the last line moves one row down from column 1 and leaves a blank row.
  d.show(d.pick("To write messages, vellumor has its own editor, which wraps words as you type.\r\n"
                "To have the command list, you'll have to press F1.\r\n"
                "Obviously, if you've a favourite text editor, you may use it instead by\r\n"
                "simply changing the vellumor setup (run vellumor /C).\r\n"
                "\nPress any key to continue\r\n",
                "Per scrivere i messaggi, vellumor ha un suo editor, che va a capo da solo.\r\n"
                "Per avere l'elenco dei comandi, si deve premere F1.\r\n"
                "Ovviamente, potete sostituirlo in ogni momento con il vostro editor preferito\r\n"
                "dal setup di vellumor (lanciate Vellumor /C).\r\n"
                "\nPremi un tasto per continuare\r\n"));
  // Written while the page is on the screen and before the wait, so a Ctrl-C at this prompt finds
  // the file already written and noted.
  writeOrStop(run, "vellumor.cfg", readerConfig(d.language));
  d.waitKey();
}

// Posts a short test message and the Areafix request, then exports. Both texts go through the same
// temporary file, so the second is written only after the first command has returned. A command
// that fails is recorded, and the next one still runs.
void postFirstMessages(Run& run) {
  Dialogue& d = run.d;
  const PointSetup& s = run.setup;
  d.console.clearScreen();
  if (d.italian()) {
    d.line("E adesso, per provare se funziona, spedisco un messaggio al mio creatore,");
    d.line(kTestRecipientLineItalian);
    d.line("sul tuo boss, per collegare le aree echo.");
  } else {
    d.line("I'm sending a message to my creator, to test all...");
    d.line("Don't worry - it will be host-routed, and it will be very short!");
    d.line("And also a message to Areafix, on your boss, to link echomail areas");
  }
  // The files are written here in the base's code page: quorvex takes them as
  // they are, whatever the locale.
  const auto& to = kTestRecipientAddress;
  writeOrStop(run, kMessageFile, format("Hi, I'm installed also here, at %s's point!\n", s.userName.c_str()), true);
  runCommand(run,
             {"post", "--cp437", "0", kMessageFile, "Sefrin", kTestRecipientName, "installation succesful", format("%d", to.zone),
              format("%d", to.net), format("%d", to.node), format("%d", to.point), "private", "kill"},
             Output::captured, "");
  writeOrStop(run, kMessageFile, areafixRequest(s), true);
  runCommand(run,
             {"areafix", "--cp437", "0", "0", kMessageFile, "-l"},
             Output::captured, "");
  // Both commands that read the file are done by now.
  platform::removeFile(kMessageFile);
  // Comes last so that both messages are in the base when it runs.
  runCommand(run, {"export"}, Output::captured, "");
}

// The files of the point as they are now in its directory.
void listInstalledFiles(Run& run) {
  Dialogue& d = run.d;
  struct Entry {
    const char* name;
    const char* english;
    const char* italian;
  } const entries[] = {
      {"quorvex", "the mail processor", "il programma per gestire i messaggi"},
      {"vellumor", "the message reader", "il programma per leggere i messaggi"},
      {"Binkley.Cfg", "the configuration of the mailer", "la configurazione del mailer"},
      {"binkd.cfg", "binkd's configuration, to call the boss", "la configurazione di binkd, per chiamare il boss"},
      {"binkley.lng", "the texts of the mailer", "i testi del mailer"},
      {"NodeInfo.Cfg", "the configuration of the message base", "la configurazione della base messaggi"},
      {"vellumor.cfg", "the configuration of the reader", "la configurazione del lettore"},
      {"nodelist.idx", "the nodelist index: your boss", "l'indice della nodelist: il tuo boss"},
      {"nodelist.dat", "the nodelist: how to call your boss", "la nodelist: come chiamare il tuo boss"},
      {"msg", "the message base", "la base messaggi"},
      {"in", "received files", "i files ricevuti"},
      {"out", "files to send", "i files da spedire"},
      {kSetupLog, "what the set-up commands said", "quel che hanno detto i comandi di installazione"},
      {kManualFile, "the manual of quorvex: read it!", "il manuale di quorvex: leggetelo!"},
  };
  d.console.clearScreen();
  d.line(d.pick("\nI installed following files:", "\nHo installato i seguenti files:"));
  // The disk decides what is listed, not the run's own notes. Programs that were there before the
  // run appear too, and a file that a failed command did not make is left out.
  for (const Entry& e : entries) {
    const bool directory = platform::directoryExists(e.name);
    if (!directory && !platform::fileExists(e.name)) continue;
    // The slash is added before padding, so that the colons stay in one column: "msg/" takes 13
    // places, as "Binkley.Cfg" does.
    std::string name = std::string(e.name) + (directory ? "/" : "");
    d.line(format("%-13s: %s", name.c_str(), d.pick(e.english, e.italian)));
  }
  // What the batch files of a DOS point did, each one command here.
  d.line(format("%-13s: %s", "quorvex poll", d.pick("exports mail, calls the boss and imports what arrived",
                                                     "esporta la posta, chiama il boss ed importa quel che e' arrivato")));
  d.line(format("%-13s: %s", "quorvex purge", d.pick("deletes old messages", "cancella i messaggi vecchi")));
}

// Takes the user through the questions and then does the work. It returns 1 when the user
// declines, which can happen only before anything is written, and 0 when it reaches the end, even
// if commands failed: the caller looks at run.failed for that. Other stops leave by exception.
int installPoint(Run& run) {
  Dialogue& d = run.d;
  d.language = chooseLanguage(d.console);
  // Set only after the choice has returned, so a Ctrl-C at the language question still finds it
  // false.
  run.languageChosen = true;
  if (!mayReplaceExistingPoint(d)) return 1;
  run.setup = defaultPointSetup();
  if (!explainAndAsk(d)) return 1;
  modemPage(d, run.setup);
  addressPage(d, run.setup);
  directoriesPage(d, run.setup);
  areaEditor(d, run.setup);
  // From here on the point's files are written.
  if (installLanguageFile(d.language)) noteWritten(run, "binkley.lng");
  std::string missing = makeSubdirectories(d);
  // Noted before the test for a missing directory, so that a run stopped by it still lists those
  // that are there.
  for (const char* directory : {"msg", "in", "out"})
    if (platform::directoryExists(directory)) noteWritten(run, std::string(directory) + "/");
  if (!missing.empty())
    throw RunStopped{format(d.pick("I cannot create the directory %s: the installation stops here.",
                                   "Non posso creare la directory %s: l'installazione si ferma qui."),
                            missing.c_str())};
  // The base comes after the directories, since it lies in msg, and before the messages that are
  // posted into it.
  configureMailerAndBase(run);
  writeNodelistAndReaderConfig(run);
  postFirstMessages(run);
  runCommand(run, {"manual"}, Output::append, kManualFile);
  listInstalledFiles(run);
  if (!run.failed.empty()) {
    d.line(d.pick("\nThese quorvex commands failed:", "\nQuesti comandi di quorvex non sono riusciti:"));
    for (const FailedCommand& f : run.failed) {
      std::string line = "  " + f.word + (f.reason.empty() ? "" : ": " + f.reason);
      // Cuts the line to one screen row. With the word "export" and a reason of 100 characters the
      // line has 110, and the first 69 characters of the reason remain.
      if (line.size() > kSummaryWidth) line.resize(kSummaryWidth);
      d.line(line);
    }
    d.line(d.pick("See inspoint.log, and fix them before calling the boss.",
                  "Vedi inspoint.log, e sistemali prima di chiamare il boss."));
  }
  return 0;
}

// The installer's program file lies in the point's directory, as in an
// unpacked package.
bool liesHere(const std::string& ownProgram) {
  // The directories themselves are compared, not their spelling, so a path through a symbolic link
  // matches too. An empty path, or a directory that cannot be looked up, counts as elsewhere.
  if (ownProgram.empty()) return false;
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::path(ownProgram).parent_path(),
                                     std::filesystem::current_path(), error) &&
         !error;
}

// How the user starts the installer again for this point.
std::string runAgainCommand(const InstallerPlace& place) {
  // The "./" is there because a shell does not normally search the current directory for commands.
  if (liesHere(place.ownProgram)) return "./" + std::filesystem::path(place.ownProgram).filename().string();
  return "vellumor-install";
}

// `names`, separated by commas, as many to a screen line as fit.
void listNames(Dialogue& d, const std::vector<std::string>& names) {
  std::string line = " ";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string item = " " + names[i] + (i + 1 < names.size() ? "," : "");
    // A line that still holds only its indent is never put out, so a name too long for the screen
    // gets a line to itself with no blank one before it. At 70 characters, " nodelist.idx," would
    // make 84, so it starts a new line.
    if (line.size() > 1 && line.size() + item.size() > kSummaryWidth) {
      d.line(line);
      line = " ";
    }
    line += item;
  }
  d.line(line);
}

// A run stopped before its end: what it had written by then and how to
// start again; a run that wrote nothing left the directory as it was.
void sayWhatWasWritten(Run& run, const InstallerPlace& place) {
  Dialogue& d = run.d;
  if (run.written.empty()) {
    if (run.languageChosen) {
      d.line(d.pick("Nothing was written: the directory is as it was.",
                    "Non ho scritto niente: la directory e' come prima."));
    } else {
      d.line("Non ho scritto niente: la directory e' come prima.");
      d.line("Nothing was written: the directory is as it was.");
    }
    return;
  }
  d.line(d.pick("Written so far:", "Scritto finora:"));
  listNames(d, run.written);
  d.line(format(d.pick("To install again: %s (it asks before replacing a point).",
                       "Per installare di nuovo: %s (chiede prima di sostituire un point)."),
                runAgainCommand(place).c_str()));
}

}  // namespace

// Checks that quorvex can be found and run, makes the installation, and turns each way it can end
// into a message and an exit code. Only a run without any failed command returns 0.
int runInstaller(platform::Console& console, const InstallerPlace& place) {
  Dialogue d{console};
  std::optional<std::string> quorvex = findQuorvex(place.ownProgram, place.path);
  if (!quorvex) {
    // The language has not been asked yet, so these early messages are given in both.
    console.writeText("Non trovo quorvex, ne' qui accanto ne' nel PATH: non ho installato niente.\n");
    console.writeText("I cannot find quorvex beside this program nor on PATH: nothing was installed.\n");
    return 1;
  }
  // One harmless run first, so that a quorvex that cannot run stops the
  // installation before anything is written.
  QuorvexRun probe = runQuorvex(*quorvex, {"manual"}, Output::captured);
  // The manual text itself is captured and dropped; only whether the command succeeded counts.
  if (!probe.succeeded()) {
    const std::string why = probe.started ? format("exit %d", probe.exitCode) : probe.startError;
    console.writeText(format("Non riesco ad avviare quorvex (%s): non ho installato niente.\n", why.c_str()));
    console.writeText(format("I cannot run quorvex (%s): nothing was installed.\n", why.c_str()));
    return 1;
  }
  Run run{d, *quorvex, {}, {}, false, {}};
  try {
    int code = installPoint(run);
    // The user declined, and the pages have already said what there was to say, so no list of
    // written files follows.
    if (code != 0) return code;
  } catch (const RunStopped& stop) {
    d.line("");
    d.line(stop.text);
    sayWhatWasWritten(run, place);
    return 1;
  } catch (const StoppedByUser&) {
    // The stop is all that is left to read of the page it came on.
    d.console.clearScreen();
    d.line(run.languageChosen ? d.pick("Stopped (Ctrl-C).", "Interrotto (Ctrl-C).") : "Interrotto - Stopped (Ctrl-C).");
    sayWhatWasWritten(run, place);
    return 1;
  }
  if (!run.failed.empty()) {
    // The program stays, so that the installation can be made again once
    // what failed is mended.
    d.line(format(d.pick("\nThe installation is NOT complete. To try again: %s",
                         "\nL'installazione NON e' completa. Per riprovare: %s"),
                  runAgainCommand(place).c_str()));
    return 1;
  }
  // The result is not used: a program that lies elsewhere, or cannot be removed, does not make the
  // installation fail.
  removeOwnProgram(place.ownProgram);
  d.line(d.pick("\n\nAll right - now you can run it!", "\n\nTutto OK - sei pronto per usare il point"));
  return 0;
}

// Deletes the installer only when it lies in the current directory, so a copy installed elsewhere
// stays for other points. True means that a file was really removed; one already gone gives false.
bool removeOwnProgram(const std::string& ownProgram) {
  if (!liesHere(ownProgram)) return false;
  std::error_code error;
  return std::filesystem::remove(std::filesystem::path(ownProgram), error) && !error;
}

}  // namespace install
