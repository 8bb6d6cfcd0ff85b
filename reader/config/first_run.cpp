#include "reader/config/first_run.h"

#include "reader/config/first_run_texts.h"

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
  // A configuration made here fills the terminal.
  config.setFollowTerminal();
  console.writeText("I cannot find Vellumor.Cfg!\a\n\n");
  console.writeText("Are you Italian- (press I) or English- (press E) speaking?\n");
  const int key = console.readKey();
  if (key == 0) console.readKey();
  config.language = (key == 'I' || key == 'i') ? 1 : 0;

  console.writeText(pick(config, texts::kAskEditor));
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
    console.writeText(pick(config, texts::kConfigured));
    console.writeText(pick(config, texts::kPressAnyKey));
    waitKey(console);
    return ConfigStart::created;
  }

  // A file that could not be written whole would be read as a damaged record
  // next time: take it away so that the next start asks again.
  if (kept) {
    kept.close();
    platform::removeFile(dosName);
  }
  console.writeText(pick(config, texts::kCannotCreate));
  console.writeText(pick(config, texts::kPressAnyKey));
  waitKey(console);
  return ConfigStart::unsaved;
}

}  // namespace reader
