/*
 * Rewrites the absolute paths in a binkd configuration and in the boss's flow files when the point
 * runs in another directory. followPointDirectory reads the old directory from the configuration's
 * log line, moves flow file paths from there to the new one, then replaces the configuration's
 * path lines. The text functions keep line ends as they find them, so a text that needs no change
 * comes out equal and is not written.
 */
#include "exchange/binkd_paths.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <map>
#include <vector>

#include "exchange/host_files.h"
#include "exchange/outbound.h"
#include "platform/format.h"

namespace exchange {

namespace {

// The lines of binkdConfigText that hold a directory; a path line added there must be named here
// too, or it would keep its old path.
constexpr std::array<std::string_view, 5> kPathKeywords = {"domain", "inbound", "temp-inbound", "log", "pid-file"};

// The lines of a text, each without its "\n"; a last line without one is a line too.
std::vector<std::string_view> linesOf(std::string_view text) {
  // The views point into the caller's text, which has to outlive them. A "\r" stays at the end of
  // its line.
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string_view firstWord(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = line.find_first_of(" \t\r", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool isPathKeyword(std::string_view word) {
  for (std::string_view k : kPathKeywords)
    if (word == k) return true;
  return false;
}

// Joins lines again; the text's last line end is kept as it was.
std::string joined(const std::vector<std::string>& lines, bool endsInLineEnd) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || endsInLineEnd) text += '\n';
  }
  return text;
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  // A replaced flow file keeps the permissions it had; 0644 stands in when they cannot be read.
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0644;
}

}  // namespace

std::string withSetupPaths(std::string_view configText, const BinkdSetup& setup) {
  std::map<std::string_view, std::string_view> written;
  // The map holds views into this string, so it has to be a named variable that lives as long as
  // the map is used.
  const std::string fresh = binkdConfigText(setup);
  for (std::string_view line : linesOf(fresh))
    if (isPathKeyword(firstWord(line))) written.emplace(firstWord(line), line);
  std::vector<std::string> lines;
  for (std::string_view line : linesOf(configText)) {
    const bool carriageReturn = !line.empty() && line.back() == '\r';
    // A commented line such as "# log /x" has "#" as its first word and is therefore left alone.
    auto path = written.find(firstWord(line));
    if (path == written.end())
      lines.emplace_back(line);
    else
      lines.push_back(std::string(path->second) + (carriageReturn ? "\r" : ""));
  }
  return joined(lines, !configText.empty() && configText.back() == '\n');
}

std::optional<std::string> pointDirectoryOf(std::string_view configText) {
  for (std::string_view line : linesOf(configText)) {
    if (firstWord(line) != "log") continue;
    // The first word is known to be "log", so the first match is the keyword and not a part of the
    // path.
    const size_t start = line.find_first_not_of(" \t", line.find("log") + 3);
    if (start == std::string_view::npos) continue;
    std::string_view path = line.substr(start);
    while (!path.empty() && (path.back() == '\r' || path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string_view::npos) continue;
    // "/home/me/point/binkd.log" gives "/home/me/point", and "/binkd.log" gives "/" rather than an
    // empty text.
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
  }
  return std::nullopt;
}

std::string flowTextMoved(std::string_view flowText, const std::string& from, const std::string& to) {
  // The closing slash keeps neighbours apart: moving "/home/me/point" leaves
  // "/home/me/point2/a.pkt" as it is.
  const std::string under = from + "/";
  std::vector<std::string> lines;
  for (std::string_view line : linesOf(flowText)) {
    // A mark before the path says what becomes of the file once sent.
    const size_t path = !line.empty() && std::string_view("^#~-!@").find(line[0]) != std::string_view::npos ? 1 : 0;
    if (line.substr(path, under.size()) == under)
      lines.push_back(std::string(line.substr(0, path)) + to + "/" + std::string(line.substr(path + under.size())));
    else
      lines.emplace_back(line);
  }
  return joined(lines, !flowText.empty() && flowText.back() == '\n');
}

msgbase::Result<PathsFollowed> followPointDirectory(msgbase::Base& base, const BinkdSetup& setup,
                                                    const std::string& configPath) {
  auto cannotWrite = [](const std::string& path) {
    return msgbase::refusal(msgbase::Status::writeFailure, platform::format("I cannot write %s", path.c_str()));
  };
  PathsFollowed followed;
  const std::optional<std::string> config = readHostText(configPath);
  if (!config) return msgbase::refusal(msgbase::Status::unreadableInput, "I cannot read " + configPath);
  const std::optional<std::string> from = pointDirectoryOf(*config);
  // Flow files come before the configuration, because its log line is the record of the old
  // directory: were it rewritten first and a flow file then failed, the next call would see equal
  // directories and skip the flow files.
  if (from && *from != setup.pointDirectory) {
    followed.from = *from;
    if (std::optional<OutboundPlace> place = outboundPlace(base, setup.boss, false)) {
      for (Flavour flavour : {Flavour::normal, Flavour::crash, Flavour::hold, Flavour::direct}) {
        const std::string flow = place->directory + place->stem + "." + flowExtension(flavour);
        const std::optional<std::string> text = readHostText(flow);
        if (!text) continue;
        const std::string moved = flowTextMoved(*text, *from, setup.pointDirectory);
        if (moved == *text) continue;
        if (!replaceHostFile(flow, moved, modeOf(flow))) return cannotWrite(flow);
        ++followed.flowFiles;
      }
    }
  }
  const std::string rewritten = withSetupPaths(*config, setup);
  // The configuration can differ even when the directory is the same, for example after a new
  // inbound was set in the base.
  if (rewritten != *config) {
    if (!writeBinkdConfig(configPath, rewritten)) return cannotWrite(configPath);
    followed.config = true;
    if (followed.from.empty()) followed.from = from.value_or("");
  }
  return followed;
}

}  // namespace exchange
