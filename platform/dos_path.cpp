#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

namespace platform {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, std::string_view component) {
  if (dir.empty()) return std::string(component);
  if (dir.back() == '/') return dir + std::string(component);
  return dir + "/" + std::string(component);
}

// The entry of `dir` that `component` names, or nothing when there is none.
std::optional<std::string> matchEntry(const std::string& dir, std::string_view component) {
  std::string exact = join(dir, component);
  if (exists(exact)) return std::string(component);
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!handle) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(handle)) {
    std::string_view name = entry->d_name;
    if (equalsIgnoringCase(name, component) && (!best || name < *best)) best = std::string(name);
  }
  ::closedir(handle);
  return best;
}

}  // namespace

bool isBareDrive(std::string_view dosName) { return dosName.size() == 2 && hasDrive(dosName); }

std::string hostPath(std::string_view dosName) {
  bool absolute = false;
  if (hasDrive(dosName)) {
    dosName.remove_prefix(2);
    absolute = true;
  }
  if (!dosName.empty() && isSeparator(dosName.front())) absolute = true;

  std::vector<std::string_view> components;
  size_t start = 0;
  for (size_t i = 0; i <= dosName.size(); ++i) {
    if (i == dosName.size() || isSeparator(dosName[i])) {
      if (i > start) components.push_back(dosName.substr(start, i - start));
      start = i + 1;
    }
  }

  std::string path = absolute ? "/" : "";
  bool resolving = true;  // once a component is missing, nothing below it exists
  for (std::string_view component : components) {
    if (component != "." && component != "..") {
      while (component.size() > 1 && component.back() == '.') component.remove_suffix(1);
    }
    if (component == "." || component == "..") {
      path = join(path, component);
      continue;
    }
    std::optional<std::string> found;
    if (resolving) found = matchEntry(path, component);
    if (!found) resolving = false;
    path = join(path, found ? std::string_view(*found) : component);
  }
  if (path.empty()) path = ".";
  return path;
}

}  // namespace platform
