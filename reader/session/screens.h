// The screens that the start-up and the main loop hand their work to. The
// reader runs with the spine's table of them (reader/spine/screens.h); the
// tests of the spine put scripted stand-ins in their place, so that the loop
// can be driven code by code.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "msgbase/message_search.h"
#include "platform/dos_file.h"
#include "reader/session/command.h"
#include "reader/session/session.h"

namespace reader {

struct Screens {
  // Shows a message and returns the command of the key or click.
  std::function<Command(Session&, int area, int message)> viewMessage;
  std::function<void(Session&)> messageList;
  // The message list as discussions.
  std::function<void(Session&)> threadList;
  // The search: the message chosen from its results, if any.
  std::function<std::optional<msgbase::SearchHit>(Session&)> findMessages;
  // With setCurrent a choice makes the area current and enters it.
  std::function<int(Session&, bool setCurrent, bool fromTop, int first)> selectArea;
  // Writes the current message to an open file; the mark flag selects a forward.
  std::function<void(Session&, platform::File& out, bool forwardMark)> exportMessage;
  // An interactive command interpreter; 0 when it ran.
  std::function<int(Session&, int language)> dosShell;
  // Edits the message text file "MsgTmp", with the person written to or
  // answered on its screen; non-zero when the user saved the text.
  std::function<int(Session&, std::string_view titleName)> editMessageText;
  // The setup menus, with the settings file closed before and reloaded after.
  std::function<void(Session&)> setup;
};

}  // namespace reader
