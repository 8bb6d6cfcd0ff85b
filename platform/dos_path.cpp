#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ascii_case.h"

namespace platform {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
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

// The entries of one directory by their lower-case names, each standing for
// the first of its case variants in byte order.
struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  std::unordered_map<std::string, std::string> byLowerName;
};

std::string lowerName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = char(lowerAscii(static_cast<unsigned char>(c)));
  return lower;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Listings of directories that have not changed since they were read. A name
// that needs a case-insensitive match would otherwise cost a read of the whole
// directory at every open. A directory changed in the last two seconds is read
// anew each time, because a change within the same tick of the file system's
// clock would not show in its modification time.
class ListingCache {
 public:
  const Listing* find(const std::string& dir) {
    struct stat st;
    if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return nullptr;
    auto it = listings_.find(dir);
    if (it != listings_.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
        sameTime(it->second.modified, st.st_mtim))
      return &it->second;
    Listing listing;
    if (!read(dir, listing)) return nullptr;
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = st.st_mtim;
    if (listings_.size() >= kMaxListings) listings_.clear();
    bool settled = std::time(nullptr) - st.st_mtim.tv_sec >= 2;
    if (!settled) {
      scratch_ = std::move(listing);
      listings_.erase(dir);
      return &scratch_;
    }
    return &(listings_[dir] = std::move(listing));
  }

 private:
  static constexpr size_t kMaxListings = 64;

  static bool read(const std::string& dir, Listing& listing) {
    DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!handle) return false;
    while (const dirent* entry = ::readdir(handle)) {
      std::string_view name = entry->d_name;
      auto [it, added] = listing.byLowerName.try_emplace(lowerName(name), name);
      if (!added && name < it->second) it->second = std::string(name);
    }
    ::closedir(handle);
    return true;
  }

  std::unordered_map<std::string, Listing> listings_;
  Listing scratch_;
};

ListingCache& listingCache() {
  static ListingCache cache;
  return cache;
}

// The entry of `dir` that `component` names, or nothing when there is none.
std::optional<std::string> matchEntry(const std::string& dir, std::string_view component) {
  std::string exact = join(dir, component);
  if (exists(exact)) return std::string(component);
  const Listing* listing = listingCache().find(dir);
  if (!listing) return std::nullopt;
  auto it = listing->byLowerName.find(lowerName(component));
  if (it == listing->byLowerName.end()) return std::nullopt;
  return it->second;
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
