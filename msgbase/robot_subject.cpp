/*
 * Recognises robot names and masks the first word of their subjects, keeping the spacing around
 * it.
 */
#include "msgbase/robot_subject.h"

#include "platform/ascii_case.h"

namespace msgbase {

// Trailing spaces are ignored, leading ones are not; the whole name must match.
bool isRobotRequest(std::string_view toName) {
  while (!toName.empty() && toName.back() == ' ') toName.remove_suffix(1);
  for (std::string_view robot : {"Areafix", "AreaMgr", "Filefix", "FileMgr"})
    if (platform::equalIgnoringAsciiCase(toName, robot)) return true;
  return false;
}

std::string shownSubject(std::string_view toName, std::string_view subject) {
  if (!isRobotRequest(toName)) return std::string(subject);
  const size_t start = subject.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string(subject);
  // For "  pw -r" start is 2 and end is 4, giving "  ******** -r".
  const size_t end = subject.find(' ', start);
  return std::string(subject.substr(0, start)) + "********" +
         std::string(end == std::string_view::npos ? std::string_view() : subject.substr(end));
}

}  // namespace msgbase
