// binkd's paths follow the point's directory. binkd.cfg and the flow files of
// the boss's outbound name directories and files by absolute paths, so a point
// that was copied would poll into the directory it was copied from (its mail
// would land there) and one that was moved would fail to start binkd. Before
// each call the paths are set to the directory the point runs in:
//
// - in binkd.cfg the lines "domain", "inbound", "temp-inbound", "log" and
//   "pid-file" are written as binkdconfig writes them for the base here; the
//   other lines (the node line with its host and password, lines the user
//   added) stay as they are;
// - in each flow file for the boss, a path under the directory the
//   configuration was written for (that of its "log" line) is moved under the
//   point's directory, its mark kept; other paths stay as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exchange/binkd_config.h"
#include "msgbase/result.h"

namespace msgbase {
struct Base;
}

namespace exchange {

// The text with its path lines as `setup` writes them.
std::string withSetupPaths(std::string_view configText, const BinkdSetup& setup);

// The point directory a configuration was written for: the directory of the
// file its "log" line names.
std::optional<std::string> pointDirectoryOf(std::string_view configText);

// A flow file's text with each path under `from` moved under `to`.
std::string flowTextMoved(std::string_view flowText, const std::string& from, const std::string& to);

struct PathsFollowed {
  std::string from;      // the directory the paths named, when they changed
  bool config = false;   // binkd.cfg was written anew
  int flowFiles = 0;     // flow files written anew
  bool changed() const { return config || flowFiles > 0; }
};

// Sets the paths of the configuration `configPath` (a host path) and of the
// boss's flow files to the point's directory. Refused when a file that has to
// change cannot be written; the files stay as they were then.
msgbase::Result<PathsFollowed> followPointDirectory(msgbase::Base& base, const BinkdSetup& setup,
                                                    const std::string& configPath);

}  // namespace exchange
