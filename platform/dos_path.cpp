#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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

// The entries of one directory by their lower-case names: every case variant,
// in byte order.
struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  std::unordered_map<std::string, std::vector<std::string>> byLowerName;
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
  // Whether a listing of `dir` is kept, current or not: then find() costs a
  // look at the directory and rarely a new read.
  bool holds(const std::string& dir) const { return listings_.count(dir) != 0; }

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
      std::vector<std::string>& variants = listing.byLowerName[lowerName(name)];
      variants.insert(std::lower_bound(variants.begin(), variants.end(), name), std::string(name));
    }
    ::closedir(handle);
    return true;
  }

  std::unordered_map<std::string, Listing> listings_;
  Listing scratch_;
};

// One cache per thread: the programs are single-threaded, but tests play another
// program with a second thread, and a listing handed out by one thread must not
// be replaced under it by another.
ListingCache& listingCache() {
  static thread_local ListingCache cache;
  return cache;
}

// The entry of a current listing that `component` names: itself when it is
// there as spelled, else the first of its case variants.
std::optional<std::string> entryIn(const Listing& listing, std::string_view component) {
  auto it = listing.byLowerName.find(lowerName(component));
  if (it == listing.byLowerName.end()) return std::nullopt;
  for (const std::string& variant : it->second)
    if (variant == component) return variant;
  return it->second.front();
}

// The entry of `dir` that `component` names, or nothing when there is none.
// A directory whose listing is kept answers from it after one look at the
// directory; another is asked for the name as spelled first.
std::optional<std::string> matchEntry(const std::string& dir, std::string_view component) {
  ListingCache& cache = listingCache();
  if (cache.holds(dir)) {
    const Listing* listing = cache.find(dir);
    if (!listing) return std::nullopt;
    return entryIn(*listing, component);
  }
  std::string exact = join(dir, component);
  if (exists(exact)) return std::string(component);
  const Listing* listing = cache.find(dir);
  if (!listing) return std::nullopt;
  return entryIn(*listing, component);
}

}  // namespace

bool spellsHostPath(std::string_view name) {
  if (name.empty() || hasDrive(name)) return false;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] == '\\') return false;
    if (i == name.size() || name[i] == '/') {
      const std::string_view component = name.substr(start, i - start);
      if (component == "." || component == ".." || (component.empty() && i > 0) ||
          (!component.empty() && component.back() == '.'))
        return false;
      start = i + 1;
    }
  }
  return true;
}

bool isBareDrive(std::string_view dosName) { return dosName.size() == 2 && hasDrive(dosName); }

std::string hostPath(std::string_view dosName) {
  // A name that is there exactly as spelled is itself, every component an
  // exact match: one look instead of one for each component.
  if (spellsHostPath(dosName) && exists(std::string(dosName))) return std::string(dosName);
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
