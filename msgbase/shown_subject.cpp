#include "msgbase/shown_subject.h"

#include "msgbase/attached_files.h"
#include "msgbase/message_index.h"
#include "platform/ascii_case.h"

namespace msgbase {

namespace {

constexpr std::string_view kMask = "********";

// A robot's password is the first run of the subject between blanks.
std::string withRobotPasswordMasked(std::string_view subject) {
  const size_t start = subject.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string(subject);
  const size_t end = subject.find(' ', start);
  return std::string(subject.substr(0, start)) + std::string(kMask) +
         std::string(end == std::string_view::npos ? std::string_view() : subject.substr(end));
}

// A file's password is a word of the request that begins with "!"; the words
// are told apart as the request file's lines are made from them.
std::string withFilePasswordsMasked(std::string_view subject) {
  std::string shown;
  size_t copied = 0;
  for (std::string_view word : subjectWords(subject)) {
    if (word.size() < 2 || word[0] != '!') continue;
    const size_t at = size_t(word.data() - subject.data());
    shown.append(subject.substr(copied, at + 1 - copied)).append(kMask);
    copied = at + word.size();
  }
  return shown.append(subject.substr(copied));
}

}  // namespace

bool isRobotRequest(std::string_view toName) {
  while (!toName.empty() && toName.back() == ' ') toName.remove_suffix(1);
  for (std::string_view robot : {"Areafix", "AreaMgr", "Filefix", "FileMgr"})
    if (platform::equalIgnoringAsciiCase(toName, robot)) return true;
  return false;
}

std::string shownSubject(std::string_view toName, uint16_t attributes, std::string_view subject) {
  std::string shown = isRobotRequest(toName) ? withRobotPasswordMasked(subject) : std::string(subject);
  if (attributes & (kAttrFileRequest | kAttrFileUpdateRequest)) shown = withFilePasswordsMasked(shown);
  return shown;
}

}  // namespace msgbase
