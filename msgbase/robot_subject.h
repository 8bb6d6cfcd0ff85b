// The subject of a request to a mail robot (Areafix and the like), which
// carries the password for the robot as its first word: shown with that word
// masked, so no list or header puts the password on the screen.
#pragma once

#include <string>
#include <string_view>

namespace msgbase {

// True for a message to a robot that reads its password from the subject:
// "Areafix", "AreaMgr", "Filefix" or "FileMgr", without regard to case.
bool isRobotRequest(std::string_view toName);

// The subject as shown: for a robot request, its first word as "********" and
// the rest as it stands; any other subject unchanged.
std::string shownSubject(std::string_view toName, std::string_view subject);

}  // namespace msgbase
