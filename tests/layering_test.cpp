// The layering that HACKING.md states, checked on every #include of the tree.
//
// The two tables of HACKING.md are read as written: the folders with the
// folders each may use (the backquoted folders of the "may use" column; a row
// naming none is not limited), and the subfolders of reader/ from bottom to
// top, each of which may use those below it. A file may include headers of its
// own folder (or subfolder) and of those it may use. Test code (a `_test.cpp`,
// a `_test_fixture.h`, or a file of a `testing/` folder) may also include the
// fixtures of the `testing/` folders of the folders it may reach.
//
// The source lists are checked too: every .cpp is named in a CMakeLists.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = VELLUMOR_SOURCE_DIR;

struct Layers {
  std::map<std::string, std::optional<std::set<std::string>>> mayUse;  // nothing: not limited
  std::vector<std::string> readerOrder;                                // bottom to top
};

// The cells of a table row "| a | b | c |".
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 1;
  for (size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
    out.push_back(line.substr(at, bar - at));
  return out;
}

// The backquoted folder names of a cell: `name/`.
std::vector<std::string> folders(const std::string& cell) {
  std::vector<std::string> out;
  for (size_t open = cell.find('`'); open != std::string::npos;) {
    const size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    const std::string quoted = cell.substr(open + 1, close - open - 1);
    if (quoted.size() > 1 && quoted.back() == '/' &&
        quoted.find_first_not_of("abcdefghijklmnopqrstuvwxyz_/") == std::string::npos &&
        quoted.find('/') == quoted.size() - 1)
      out.push_back(quoted.substr(0, quoted.size() - 1));
    open = cell.find('`', close + 1);
  }
  return out;
}

// The header of a line `#include "header"`, or nothing.
std::optional<std::string> includedHeader(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return std::nullopt;
  const size_t close = line.find('"', at + 1);
  if (close == std::string::npos) return std::nullopt;
  return line.substr(at + 1, close - at - 1);
}

Layers readLayers() {
  std::ifstream in(kSourceDir / "HACKING.md");
  Layers layers;
  enum { none, folderTable, readerTable } table = none;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("| folder |")) table = folderTable;
    else if (line.starts_with("| subfolder |")) table = readerTable;
    else if (!line.starts_with("|")) table = none;
    if (table == none || line.starts_with("|---")) continue;
    const std::vector<std::string> row = cells(line);
    if (row.empty()) continue;
    const std::vector<std::string> named = folders(row[0]);
    if (named.size() != 1) continue;
    if (table == readerTable) {
      layers.readerOrder.push_back(named[0]);
    } else {
      const std::vector<std::string> used = folders(row.back());
      if (used.empty() && named[0] != "platform")
        layers.mayUse[named[0]] = std::nullopt;
      else
        layers.mayUse[named[0]] = std::set<std::string>(used.begin(), used.end());
    }
  }
  return layers;
}

// A folder of the tree as the tables name it: "msgbase", or "reader/spine".
struct Place {
  std::string folder;
  std::string subfolder;  // under reader/ only
};

Place placeOf(const std::string& path) {
  const size_t slash = path.find('/');
  Place place{path.substr(0, slash), ""};
  if (place.folder == "reader" && slash != std::string::npos) {
    const size_t next = path.find('/', slash + 1);
    if (next != std::string::npos) place.subfolder = path.substr(slash + 1, next - slash - 1);
  }
  return place;
}

bool isTestCode(const std::string& path) {
  return path.ends_with("_test.cpp") || path.ends_with("_test_fixture.h") ||
         path.find("/testing/") != std::string::npos;
}

// Why `from` may not include `header`; empty when it may.
std::string refusal(const Layers& layers, const std::string& from, const std::string& header) {
  const Place source = placeOf(from);
  const Place target = placeOf(header);
  const auto rule = layers.mayUse.find(source.folder);
  if (rule == layers.mayUse.end() || !rule->second) return "";
  if (!layers.mayUse.contains(target.folder)) return "a header outside the folders HACKING.md names";
  if (target.folder != source.folder) {
    if (!rule->second->contains(target.folder)) return source.folder + "/ may not use " + target.folder + "/";
    return "";
  }
  if (source.folder != "reader") return "";
  const auto& order = layers.readerOrder;
  const auto rank = [&](const std::string& sub) { return std::find(order.begin(), order.end(), sub) - order.begin(); };
  if (size_t(rank(target.subfolder)) >= order.size()) return "a reader/ subfolder HACKING.md does not name";
  if (size_t(rank(source.subfolder)) >= order.size()) return "a file outside the reader/ subfolders HACKING.md names";
  if (rank(target.subfolder) <= rank(source.subfolder)) return "";
  if (isTestCode(from) && target.subfolder == "testing") return "";
  return "reader/" + source.subfolder + "/ is below reader/" + target.subfolder + "/";
}

TEST(Layering, HackingNamesTheFoldersAndTheirOrder) {
  const Layers layers = readLayers();
  for (const char* folder : {"platform", "msgbase", "exchange", "quorvex", "reader", "install"})
    EXPECT_TRUE(layers.mayUse.contains(folder)) << folder;
  EXPECT_EQ(layers.mayUse.at("platform"), std::set<std::string>{});
  EXPECT_EQ(layers.mayUse.at("exchange"), (std::set<std::string>{"msgbase", "platform"}));
  EXPECT_FALSE(layers.mayUse.at("tests"));
  ASSERT_GE(layers.readerOrder.size(), 2u);
  EXPECT_EQ(layers.readerOrder.front(), "config");
  EXPECT_EQ(layers.readerOrder.back(), "testing");
}

TEST(Layering, TheRulesTellUpAndSidewaysFromDown) {
  const Layers layers = readLayers();
  struct Case {
    const char* from;
    const char* header;
    bool allowed;
  } cases[] = {
      {"exchange/toss.cpp", "msgbase/base.h", true},
      {"exchange/toss.cpp", "exchange/packet.h", true},
      {"msgbase/base.cpp", "exchange/packet.h", false},        // up
      {"reader/reading/viewer.cpp", "exchange/packet.h", false},  // sideways
      {"platform/console.cpp", "msgbase/base.h", false},
      {"reader/spine/main.cpp", "reader/reading/viewer.h", true},
      {"reader/reading/viewer.cpp", "reader/compose/header_form.h", false},
      {"reader/reading/viewer_test.cpp", "reader/testing/toolkit_test_fixture.h", true},
      {"reader/reading/viewer.cpp", "reader/testing/toolkit_test_fixture.h", false},
      {"tests/sample_point.cpp", "reader/spine/screens.h", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(layers, c.from, c.header).empty(), c.allowed) << c.from << " -> " << c.header;
}

TEST(Layering, EveryIncludeOfTheTreePointsDown) {
  const Layers layers = readLayers();
  int files = 0;
  for (const auto& [folder, rule] : layers.mayUse) {
    if (!rule || !fs::is_directory(kSourceDir / folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      ++files;
      const std::string path = fs::relative(entry.path(), kSourceDir).generic_string();
      std::ifstream in(entry.path());
      int lineNumber = 0;
      for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const std::optional<std::string> header = includedHeader(line);
        if (!header) continue;
        const std::string why = refusal(layers, path, *header);
        EXPECT_TRUE(why.empty()) << path << ":" << lineNumber << ": #include \"" << *header << "\": " << why;
      }
    }
  }
  EXPECT_GT(files, 100);
}

// The source lists are written out: a .cpp named in no CMakeLists.txt of its
// folder or those above it would not be built, and a test of it not run.
TEST(Layering, EverySourceIsNamedInACMakeLists) {
  std::map<fs::path, std::string> listings;
  const auto listing = [&](const fs::path& directory) -> const std::string& {
    auto [at, added] = listings.try_emplace(directory);
    if (added) {
      std::ifstream in(directory / "CMakeLists.txt");
      at->second.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return at->second;
  };
  const auto named = [](const std::string& text, const std::string& file) {
    const auto isSeparator = [](char c) {
      return c == ' ' || c == '\n' || c == '(' || c == ')' || c == '"' || c == '/';
    };
    for (size_t at = text.find(file); at != std::string::npos; at = text.find(file, at + 1)) {
      const size_t end = at + file.size();
      const bool startsName = at == 0 || isSeparator(text[at - 1]);
      if (startsName && (end == text.size() || isSeparator(text[end]) || text[end] == '\r')) return true;
    }
    return false;
  };
  for (const char* folder : {"platform", "msgbase", "exchange", "quorvex", "reader", "install", "man", "bench", "fuzz",
                             "tests"}) {
    if (!fs::is_directory(kSourceDir / folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
      bool found = false;
      for (fs::path directory = entry.path().parent_path(); !found; directory = directory.parent_path()) {
        found = named(listing(directory), fs::relative(entry.path(), directory).generic_string());
        if (directory == kSourceDir || !directory.has_relative_path()) break;
      }
      EXPECT_TRUE(found) << fs::relative(entry.path(), kSourceDir).generic_string()
                         << " is named in no CMakeLists.txt: add it to its folder's list";
    }
  }
}

}  // namespace
