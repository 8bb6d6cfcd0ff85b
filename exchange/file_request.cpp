/*
 * Turns the subject of a netmail into request lines and puts those lines into a destination's
 * request file. fileRequest parses the subject and looks up held copies but writes nothing;
 * placeFileRequest takes finished lines and does the writing under the busy flag. The first
 * reports a refusal through `problem`, with no lines, the second through false and a text to
 * `tell`.
 */
#include "exchange/file_request.h"

#include <sys/stat.h>

#include <algorithm>

#include "exchange/busy_flag.h"
#include "msgbase/attached_files.h"
#include "platform/charsets.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/locale_charset.h"

namespace exchange {

namespace {

// The Unix time of the copy of `name` held in the attach directory, when there is one.
std::string heldCopyTime(const msgbase::Base& base, std::string_view name) {
  // A slash or backslash could lead out of the attach directory, and a wildcard names no single
  // file, so "NODELIST.*" is requested without a time even in an update.
  if (name.find_first_of("/\\*?") != std::string_view::npos) return "";
  const std::string path = platform::hostPath(msgbase::attachDirectory(base) + "/" +
                                              platform::toUserText(name, platform::localeCharset()));
  struct stat held {};
  if (::stat(path.c_str(), &held) != 0 || !S_ISREG(held.st_mode)) return "";
  return " +" + std::to_string(static_cast<long long>(held.st_mtime));
}

}  // namespace

FileRequest fileRequest(const msgbase::Base& base, std::string_view subject, bool update) {
  FileRequest request;
  std::vector<std::pair<std::string, std::string>> names;  // name, password
  for (std::string_view word : msgbase::subjectWords(subject)) {
    if (msgbase::holdsControlCharacter(word)) {
      request.problem = "control characters in a file name";
      return request;
    }
    // A password belongs to the name just before it, and a name takes one: in "FILES !a !b" the
    // second finds "a" already there, and the whole subject is refused. A lone "!" is refused too.
    if (word[0] != '!') {
      names.emplace_back(std::string(word), "");
    } else if (names.empty() || !names.back().second.empty() || word.size() == 1) {
      request.problem = "a password without a file name";
      return request;
    } else {
      names.back().second = std::string(word.substr(1));
    }
  }
  if (names.empty()) request.problem = "no file named in the subject";
  for (const auto& [name, password] : names)
    request.lines.push_back(name + (password.empty() ? "" : " !" + password) +
                            (update ? heldCopyTime(base, name) : ""));
  if (!request.problem.empty()) request.lines.clear();
  return request;
}

bool placeFileRequest(const OutboundPlace& place, Flavour flavour, const std::vector<std::string>& lines,
                      int busyPatienceSeconds, const std::function<void(const std::string&)>& tell) {
  const std::string requestFile = place.directory + place.stem + ".req";
  BusyFlag busy(place, busyPatienceSeconds);
  if (!busy.takeOverNote().empty()) tell(busy.takeOverNote());
  if (!busy.held()) {
    tell(place.stem + " is busy; the file request stays for the next run");
    return false;
  }
  const std::vector<std::string> held = flowFileLines(requestFile);
  std::vector<std::string> added;
  for (const std::string& line : lines)
    if (std::find(held.begin(), held.end(), line) == held.end()) added.push_back(line);
  // The rights are narrowed while the file is still empty, before any password is in it.
  if (!platform::fileExists(requestFile)) {
    platform::File made = platform::File::openHost(requestFile, platform::FileMode::createUpdate);
    made.restrictToOwner();
    if (!made || !made.close()) {
      tell("cannot write " + requestFile + "; the file request stays for the next run");
      return false;
    }
  }
  // The request lines go in before the flow file that starts the call. With nothing to add the
  // first append is skipped, but the flow file is still made, since a stopped run may have left
  // only the lines.
  if ((!added.empty() && !appendFlowLines(requestFile, added)) ||
      !appendFlowLines(place.directory + place.stem + "." + flowExtension(flavour), {})) {
    tell("cannot write the file request in " + place.directory + "; it stays for the next run");
    return false;
  }
  return true;
}

}  // namespace exchange
