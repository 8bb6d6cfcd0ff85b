// The first steps of the run: the language, the explanation page with its
// go/no-go question, the three question pages, the area editor and the
// point's subdirectories. Each fills its part of the PointSetup.
#pragma once

#include "install/dialogue.h"
#include "install/point_setup.h"

namespace install {

// Asks for the language.
Language chooseLanguage(platform::Console& console);
// Puts the mailer's language file of `language` in place as binkley.lng and
// deletes the other one; true when the rename was made (failures are
// ignored). The run does it once the point's files are being written, so that
// a run stopped before leaves the package as it was.
bool installLanguageFile(Language language);

// The explanation page; false when the user said no.
bool explainAndAsk(Dialogue& dialogue);

// The question pages: modem; address and names; gateway, directories and packer.
void modemPage(Dialogue& dialogue, PointSetup& setup);
void addressPage(Dialogue& dialogue, PointSetup& setup);
void directoriesPage(Dialogue& dialogue, PointSetup& setup);

// The area editor: a list of the used areas, and an area page for the number typed.
void areaEditor(Dialogue& dialogue, PointSetup& setup);

// Makes msg, in and out in the current directory and says so. The name of
// one that is not a directory afterwards (it could not be made), else empty.
std::string makeSubdirectories(Dialogue& dialogue);

}  // namespace install
