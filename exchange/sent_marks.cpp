/*
 * Turns a SentMarks into lines of text and parses them back, so both functions must change
 * together. The first line selects packet or bundle, keyword lines carry paths, and other lines
 * are read as numbers. Only reaching "end" yields a result; a malformed line rejects the whole
 * note.
 */
#include "exchange/sent_marks.h"

#include <sstream>

#include "msgbase/record_append.h"
#include "platform/dos_file.h"

namespace exchange {

bool writeSentMarks(const std::string& path, const SentMarks& marks) {
  // An empty bundle name alone makes this a raw packet, and the flow is then not written.
  std::string text = marks.bundle.empty() ? "packet\n" : "bundle\n" + marks.bundle + "\n" + marks.flow + "\n";
  if (!marks.point.empty()) text += "point " + marks.point + "\n";
  if (!marks.fileLines.empty()) {
    text += "files " + marks.fileFlow + "\n";
    for (const std::string& line : marks.fileLines) text += "file " + line + "\n";
  }
  for (const SentMark& m : marks.messages) {
    // A run {0, 7, true, 25000} becomes "0 7 1 25000"; a count of 1 is left out, giving "1 0 0".
    text += std::to_string(m.area) + " " + std::to_string(m.message) + (m.kill ? " 1" : " 0");
    if (m.count > 1) text += ' ' + std::to_string(m.count);
    text += '\n';
  }
  text += "end\n";
  platform::File file = platform::File::openHost(path, platform::FileMode::create);
  bool ok = file && file.write(text.data(), text.size()) && file.sync();
  // close() stands first so that it runs even after a failed write, and its own failure counts
  // too.
  ok = file.close() && ok;
  if (!ok) platform::removeHost(path);
  return ok;
}

std::optional<SentMarks> readSentMarks(const std::string& path) {
  platform::File file = platform::File::openHost(path, platform::FileMode::read);
  if (!file) return std::nullopt;
  std::string text;
  char block[4096];
  while (size_t got = file.read(block, sizeof block)) text.append(block, got);
  if (file.readFailed()) return std::nullopt;
  std::istringstream lines(text);
  std::string line;
  SentMarks marks;
  if (!std::getline(lines, line)) return std::nullopt;
  if (line == "bundle") {
    if (!std::getline(lines, marks.bundle) || !std::getline(lines, marks.flow) || marks.bundle.empty() ||
        marks.flow.empty())
      return std::nullopt;
  } else if (line != "packet") {
    return std::nullopt;
  }
  while (std::getline(lines, line)) {
    if (line == "end") return marks;
    if (line.starts_with("point ")) {
      marks.point = line.substr(6);
      continue;
    }
    if (line.starts_with("files ")) {
      marks.fileFlow = line.substr(6);
      continue;
    }
    if (line.starts_with("file ")) {
      marks.fileLines.push_back(line.substr(5));
      continue;
    }
    std::istringstream fields(line);
    SentMark m;
    int kill = 0;
    if (!(fields >> m.area >> m.message >> kill)) return std::nullopt;
    // A line of three fields stands for a single message.
    if (!(fields >> m.count)) m.count = 1;
    // An impossible count such as 40000 discards the note, not just its line.
    if (m.count < 1 || m.count > msgbase::kMaxMessagesPerArea) return std::nullopt;
    m.kill = kill != 0;
    marks.messages.push_back(m);
  }
  return std::nullopt;  // no "end": the note was not finished
}

}  // namespace exchange
