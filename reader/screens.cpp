/*
 * Fills one table with the reader's screen functions, so a caller holding a Screens reaches each
 * of them without including its header.
 */
#include "reader/screens.h"

#include "reader/area_selection.h"
#include "reader/dos_shell.h"
#include "reader/export.h"
#include "reader/message_list.h"
#include "reader/viewer.h"

namespace reader {

Screens readerScreens() {
  Screens screens;
  screens.viewMessage = viewMessage;
  screens.messageList = messageList;
  screens.selectArea = selectArea;
  screens.exportMessage = exportMessage;
  screens.dosShell = dosShell;
  return screens;
}

}  // namespace reader
