// The reader's setup: menus over a working copy of "Vellumor.Cfg", offered
// for saving on leaving.
//
// The working copy is read from the file on entry (the record and every
// personal quote). When the file cannot be read, the user is told and the
// setup starts from the configuration in force, without personal quotes. On
// leaving, "Save settings?" answered yes writes the file anew through a scratch
// file that replaces it only once fully written, so the file on disk is either
// the old one or the new one, never half of each. A file that was there but
// could not be read is not replaced, since its personal quotes would be lost.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "reader/config/reader_config.h"
#include "reader/session/session.h"

namespace reader {

enum class SetupEnd {
  saved,      // the file holds the working copy
  discarded,  // the user did not save: the file is as it was
  unsaved,    // saving failed and the user was told: the working copy holds for this run
};

struct SetupResult {
  SetupEnd end;
  ReaderConfig config;  // the working copy as the user left it
};

// The menus until "X" and the question of saving. `inForce` is where the
// working copy starts when the file cannot be read.
SetupResult runSetup(platform::Console& console, const ReaderConfig& inForce,
                     std::string_view dosName = kReaderConfigName);

// The setup as the reader runs it: the kept handle of the file is closed, the
// menus run, and the file is opened again and its record read into the
// reader's configuration, with the new handle kept. When the save failed, or
// the file cannot be read back, the configuration the setup ended with stays
// in force for the run.
void runReaderSetup(Session& session);

}  // namespace reader
