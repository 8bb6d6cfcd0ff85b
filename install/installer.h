// The whole run of the installer, from the language choice to the closing
// line, in the point's home directory (the current directory).
#pragma once

#include <string>
#include <vector>

#include "install/point_setup.h"

namespace platform {
class Console;
}

namespace install {

// Where the run finds its programs.
struct InstallerPlace {
  std::string ownProgram;  // host path of the installer's program file ("" unknown)
  std::string path;        // the PATH to look for quorvex on
};

// Runs the installation; returns the exit code: 0 done, 1 stopped by the
// user or by a failure it reports, or done with commands that failed.
int runInstaller(platform::Console& console, const InstallerPlace& place);

// One command line of the mail processor and where its output goes.
struct SetupCommand {
  std::vector<std::string> words;
  enum Redirect { toScreen, startLog, appendLog } redirect = appendLog;
};

// The base set-up commands, in their order: base, directories, user, address,
// boss as friend 0 with its session password, gateway, options, origin, and
// the binkd configuration when the boss has an Internet host.
std::vector<SetupCommand> baseCommands(const PointSetup& setup);
// The commands that define area `index` (none for an unused area).
std::vector<SetupCommand> areaCommands(const PointSetup& setup, int index);

// The text of the Areafix request: the echomail tags, "---" and the signature.
std::string areafixRequest(const PointSetup& setup);

// Removes the installer's program file, only when `ownProgram` lies in the
// current directory; true when it did.
bool removeOwnProgram(const std::string& ownProgram);

}  // namespace install
