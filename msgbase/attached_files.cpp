/*
 * Turns the subject of a file attach into host paths and checks each on the disk. The subject is
 * cut into words, a leading mark is taken off, and the rest becomes a path in the attach directory
 * or one as typed, with a problem text when it cannot be sent. attachProblem reports the first
 * such text. Nothing is remembered between calls, so an answer holds for the moment of the check.
 */
#include "msgbase/attached_files.h"

#include <algorithm>
#include <filesystem>

#include "msgbase/base.h"
#include "platform/charsets.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/locale_charset.h"

namespace msgbase {

namespace fs = std::filesystem;

namespace {

// Works on the text of the path, so the file need not exist and symbolic links are not followed.
// When no absolute path can be had, the given one is normalized as it is. "/srv/attach/." becomes
// "/srv/attach/" and then "/srv/attach", while "/" keeps its slash.
std::string absoluteNormal(const std::string& host) {
  std::error_code error;
  fs::path path = fs::absolute(host, error);
  if (error) path = host;
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string problemOf(const std::string& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  // Tested before the error code, which is set for a missing file too and would turn "missing"
  // into "cannot be read".
  if (status.type() == fs::file_type::not_found) return "missing";
  if (error) return "cannot be read";
  if (!fs::is_regular_file(status)) return "not a file";
  if (!platform::File::openHost(path, platform::FileMode::read)) return "cannot be read";
  return "";
}

}  // namespace

// The words are views into the subject, which must outlive them; none is empty.
std::vector<std::string_view> subjectWords(std::string_view subject) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while ((at = subject.find_first_not_of(" \t", at)) != std::string_view::npos) {
    // The last word has no blank after it: min turns npos into the subject's length.
    size_t end = std::min(subject.find_first_of(" \t", at), subject.size());
    words.push_back(subject.substr(at, end - at));
    at = end;
  }
  return words;
}

bool holdsControlCharacter(std::string_view text) {
  // Unsigned, because with a signed char the CP437 letters from 0x80 up would be negative and
  // count as below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string attachDirectory(const Base& base) {
  std::string dos = base.node.attachDir.str();
  while (!dos.empty() && (dos.back() == '\\' || dos.back() == '/')) dos.pop_back();
  // Asks the setting itself, not the stripped text: "\" is stripped to nothing as well, but means
  // the root and not "attach".
  if (base.node.attachDir.str().empty()) dos = "attach";
  return absoluteNormal(platform::hostPath(dos.empty() ? "/" : dos));
}

std::vector<AttachedFile> attachedFiles(const Base& base, std::string_view subject) {
  std::vector<AttachedFile> files;
  const platform::Charset locale = platform::localeCharset();
  for (std::string_view name : subjectWords(subject)) {
    AttachedFile file;
    if (name[0] == '^' || name[0] == '#') {
      file.after = name[0] == '^' ? AfterSending::remove : AfterSending::truncate;
      name.remove_prefix(1);
      // A mark standing alone names no file and leaves no entry.
      if (name.empty()) continue;
    }
    file.typed = std::string(name);
    if (holdsControlCharacter(name)) {
      // Said in the export's summary: a line end of the name never breaks its line there.
      for (char& c : file.typed)
        if (holdsControlCharacter({&c, 1})) c = '?';
      file.problem = "control characters in the name";
      files.push_back(std::move(file));
      continue;
    }
    const std::string onHost = platform::toUserText(name, locale);
    const bool bare = name.find_first_of("/\\") == std::string_view::npos;
    file.hostPath = absoluteNormal(platform::hostPath(bare ? attachDirectory(base) + "/" + onHost : onHost));
    // The attach directory itself may hold one: the path goes onto a line of its own.
    file.problem = holdsControlCharacter(file.hostPath) ? "control characters in the name" : problemOf(file.hostPath);
    files.push_back(std::move(file));
  }
  return files;
}

// An empty list is a problem of its own, so nothing returned means at least one file and none with
// a problem.
std::optional<std::string> attachProblem(const std::vector<AttachedFile>& files) {
  if (files.empty()) return "no file named in the subject";
  for (const AttachedFile& f : files)
    if (!f.problem.empty()) return f.typed + " " + f.problem;
  return std::nullopt;
}

}  // namespace msgbase
