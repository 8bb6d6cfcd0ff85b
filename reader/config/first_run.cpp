#include "reader/config/first_run.h"

#include <cstdlib>
#include <string>

#include "platform/charsets.h"
#include "platform/format.h"
#include "platform/locale_charset.h"
#include "reader/config/first_run_texts.h"

namespace reader {
namespace {

// An editor command field holds this many characters.
constexpr int kEditorCommandLength = 59;

void waitKey(platform::Console& console) {
  if (console.readKey() == 0) console.readKey();
}

// The editor that $VISUAL, else $EDITOR, names, offered in the question.
std::string editorOffer(const ReaderConfig& config) {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // Shown on the console, which takes CP437.
    const std::string command =
        platform::toCp437(value, platform::localeCharset(), platform::TextUse::word).text.substr(0, kEditorCommandLength);
    return platform::format(pick(config, texts::kOfferEditor).data(), command.c_str(), variable);
  }
  return {};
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
  // The outside viewer that this platform has.
  config.viewerCommand.assign(kViewerMadeHere);

  console.writeText(platform::format(pick(config, texts::kAskEditor).data(), editorOffer(config).c_str()));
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
