// Loading the reader's configuration at start-up, and the first run that
// creates it when it is missing.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/dos_file.h"
#include "reader/config/reader_config.h"

namespace reader {

enum class ConfigStart {
  loaded,   // read from the file; the handle is kept for reading
  created,  // made by the first run; the handle is kept
  unsaved,  // the first run's answers could not be written: they hold for this run only
};

// Opens the configuration file and reads its record over `config` into the
// kept handle `kept`. When it cannot be opened, the first run fills `config`
// with the defaults and the two answers, creates the file and keeps that
// handle; when the file cannot be created either, the user is told so and the
// run goes on with `config` as answered and no handle.
ConfigStart loadReaderConfigAtStart(platform::Console& console, ReaderConfig& config,
                                    platform::File& kept,
                                    std::string_view dosName = kReaderConfigName);

// The outside viewer that a configuration made on this platform names (the
// DOS programs' "LIST /W" does not run here).
inline constexpr const char* kViewerMadeHere = "less";

// The two questions of the first run on the plain console: the language and the
// command of the message editor, where the editor that $VISUAL or else $EDITOR
// names is offered and an empty answer keeps the built-in editor. Returns the
// defaults with both answers and kViewerMadeHere as the viewer.
ReaderConfig askFirstRunQuestions(platform::Console& console);

}  // namespace reader
