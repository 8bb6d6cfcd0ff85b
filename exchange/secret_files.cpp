/*
 * Collects candidate paths first and tests their permissions last. The friend table, link settings
 * and two mailer configurations head the list unconditionally; a recursive walk of the outbound
 * directories then adds regular files whose extension marks them as mail. The returned names keep
 * that order. Directory errors go into an error_code, so an outbound that cannot be listed adds
 * nothing and raises no exception.
 */
#include "exchange/secret_files.h"

#include <algorithm>
#include <filesystem>

#include "exchange/binkd_config.h"
#include "msgbase/base.h"
#include "msgbase/friends.h"
#include "msgbase/link_settings.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;

// Raw packets by flavour, finished packets, bundles ("*.su0" to "*.saz"), and
// file requests (with the passwords of the files).
bool carriesMail(const fs::path& file) {
  std::string extension = file.extension().string();
  // Names may come in DOS upper case: ".MO0" has to match like ".mo0".
  for (char& c : extension) c = char(platform::lowerAscii(static_cast<unsigned char>(c)));
  for (const char* packet : {".out", ".cut", ".hut", ".dut", ".pkt", ".req"})
    if (extension == packet) return true;
  // The dot counts: ".su0" is four characters, with the day at 1 and 2 and the digit or letter at
  // 3.
  if (extension.size() != 4) return false;
  static const char* const kDays[] = {"mo", "tu", "we", "th", "fr", "sa", "su"};
  const bool day = std::any_of(std::begin(kDays), std::end(kDays),
                               [&](const char* d) { return extension.compare(1, 2, d) == 0; });
  const char last = extension[3];
  return day && ((last >= '0' && last <= '9') || (last >= 'a' && last <= 'z'));
}

// The outbound of the main zone and those of the other zones beside it ("out.003").
std::vector<fs::path> outboundDirectories(msgbase::Base& base) {
  std::vector<fs::path> found;
  if (base.node.outboundDir.empty()) return found;
  fs::path main = fs::path(platform::hostPath(base.node.outboundDir.str())).lexically_normal();
  // After a trailing separator the last component is empty; "/p/out/" becomes "/p/out" here,
  // otherwise the name compared below would be empty.
  if (!main.has_filename()) main = main.parent_path();
  std::error_code error;
  const fs::path parent = main.has_parent_path() ? main.parent_path() : fs::path(".");
  const std::string name = main.filename().string();
  // The dot in the prefix lets "out.003" through but keeps "outside" out.
  for (const auto& entry : fs::directory_iterator(parent, error)) {
    const std::string other = entry.path().filename().string();
    if (entry.is_directory(error) && (other == name || other.starts_with(name + ".")))
      found.push_back(entry.path());
  }
  return found;
}

}  // namespace

std::vector<std::string> secretFilesReadableByOthers(msgbase::Base& base) {
  std::vector<std::string> files = {platform::hostPath(msgbase::friendFileName(base)),
                                    platform::hostPath(msgbase::linkFileName(base)),
                                    platform::hostPath("Binkley.Cfg"), platform::hostPath(kBinkdConfigName)};
  std::error_code error;
  // An error while stepping ends the walk of that outbound only; constructing the next iterator
  // resets it.
  for (const fs::path& outbound : outboundDirectories(base))
    for (auto it = fs::recursive_directory_iterator(outbound, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->is_regular_file(error) && carriesMail(it->path()))
        files.push_back(it->path().lexically_normal().string());
  std::vector<std::string> open;
  for (const std::string& file : files)
    if (platform::readableByOthers(file)) open.push_back(file);
  return open;
}

}  // namespace exchange
