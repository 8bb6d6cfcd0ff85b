// The subject of a message as the lists, the search and the viewer show it,
// with the passwords it carries masked, so that no screen puts one on view.
//
// Two kinds of message carry passwords in their subject. A request to a mail
// robot (Areafix and the like) holds the robot's password as its first word:
// that word is shown as "********". A netmail flagged "file request" or
// "update request" holds a file's password as the word after its name, marked
// by a leading "!" (see exchange/file_request.h): each such word is shown as
// "!********", so the user still sees that a password goes with the name. The
// mask has one length whatever the password's, which it does not tell.
//
// The stored subject keeps the words as typed, and the export sends them; the
// header form, where the user types the subject, shows it as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace msgbase {

// True for a message to a robot that reads its password from the subject:
// "Areafix", "AreaMgr", "Filefix" or "FileMgr", without regard to case.
bool isRobotRequest(std::string_view toName);

// The subject as shown for a message to `toName` with these MessageAttributes.
std::string shownSubject(std::string_view toName, uint16_t attributes, std::string_view subject);

}  // namespace msgbase
