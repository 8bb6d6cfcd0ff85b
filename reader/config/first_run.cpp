#include "reader/config/first_run.h"

namespace reader {
namespace {

// An editor command field holds this many characters.
constexpr int kEditorCommandLength = 59;

void waitKey(platform::Console& console) {
  if (console.readKey() == 0) console.readKey();
}

}  // namespace

ReaderConfig askFirstRunQuestions(platform::Console& console) {
  ReaderConfig config = defaultReaderConfig();
  console.writeText("I cannot find Vellumor.Cfg!\a\n\n");
  console.writeText("Are you Italian- (press I) or English- (press E) speaking?\n");
  const int key = console.readKey();
  if (key == 0) console.readKey();
  config.language = (key == 'I' || key == 'i') ? 1 : 0;

  if (config.italian())
    console.writeText("Mi devi dire soltanto una cosa: che comando si usa per lanciare il tuo editor\n"
                      "di testi preferito: ");
  else
    console.writeText("You must give me only one thing: what is the command to invoke your favourite\n"
                      "text editor: ");
  config.editorCommand[kMessageEditorSlot].assign(console.readLine(kEditorCommandLength));
  console.writeText("\n");
  return config;
}

ConfigStart loadReaderConfigAtStart(platform::Console& console, ReaderConfig& config,
                                    platform::File& kept, std::string_view dosName) {
  kept = platform::File::open(dosName, platform::FileMode::read);
  if (kept) {
    readReaderConfigRecord(kept, config);
    return ConfigStart::loaded;
  }

  config = askFirstRunQuestions(console);
  kept = platform::File::open(dosName, platform::FileMode::createUpdate);
  const ReaderConfigBytes record = encodeReaderConfig(config);
  if (kept && kept.write(record.data(), record.size()) && kept.flush()) {
    if (config.italian())
      console.writeText("OK, ora Vellumor \x8A configurato;\nusa l'opzione di setup ([U]) per i ritocchi\n");
    else
      console.writeText("OK, now Vellumor is configured;\n"
                        "use setup option ([U] key) to fine tuning all settings\n");
    console.writeText(config.italian() ? "Premi un tasto per continuare\n" : "Press any key to continue\n");
    waitKey(console);
    return ConfigStart::created;
  }

  // A file that could not be written whole would be read as a damaged record
  // next time: take it away so that the next start asks again.
  if (kept) {
    kept.close();
    platform::removeFile(dosName);
  }
  if (config.italian())
    console.writeText("Non posso creare Vellumor.Cfg: queste impostazioni valgono solo per ora.\a\n");
  else
    console.writeText("I cannot create Vellumor.Cfg: these settings hold for this run only.\a\n");
  console.writeText(config.italian() ? "Premi un tasto per continuare\n" : "Press any key to continue\n");
  waitKey(console);
  return ConfigStart::unsaved;
}

}  // namespace reader
