#include "reader/spine/screens.h"

#include "reader/reading/area_selection.h"
#include "reader/reading/find_messages.h"
#include "reader/outside/dos_shell.h"
#include "reader/editor/edit_message_text.h"
#include "reader/outside/export.h"
#include "reader/reading/message_list.h"
#include "reader/reading/thread_list.h"
#include "reader/reading/viewer.h"
#include "reader/setup/setup.h"

namespace reader {

Screens readerScreens() {
  // A screen added to Screens needs its assignment below, or its entry keeps its default.
  Screens screens;
  screens.viewMessage = viewMessage;
  screens.messageList = messageList;
  screens.threadList = threadList;
  screens.findMessages = findMessages;
  screens.selectArea = selectArea;
  screens.exportMessage = exportMessage;
  screens.dosShell = dosShell;
  screens.editMessageText = editMessageText;
  screens.setup = runReaderSetup;
  return screens;
}

}  // namespace reader
