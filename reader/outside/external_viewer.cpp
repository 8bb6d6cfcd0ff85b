/*
 * Writes the current message to a file, runs the configured viewer command on it and then sets up
 * the screen and the mouse again. A missing setting does not end the call: after the notice the
 * file is still written, and a command that is not blank still runs.
 */
#include "reader/outside/external_viewer.h"

#include "msgbase/area_files.h"
#include "platform/child_program.h"
#include "reader/outside/export.h"
#include "reader/toolkit/message_box.h"
#include "reader/outside/outside_program.h"
#include "reader/outside/outside_texts.h"

namespace reader {
std::string viewerCommandLine(std::string_view viewerCommand) {
  return commandLineForFile(viewerCommand, kViewerFile);
}

void externalViewer(Session& session) {
  ScreenContext& ctx = session.screen;
  platform::Console& console = ctx.console;
  clearScreen(ctx);
  const std::string command = session.config.viewerCommand.str();
  if (session.config.viewerUse == 0 || blankCommand(command)) {
    console.write("\r\nYou didn't set the External Viewer\r\n");
    beep(ctx);
    console.write("Press any key to continue");
    waitKeyOrClick(ctx);
  }

  platform::File out = platform::File::open(kViewerFile, platform::FileMode::create);
  bool written = bool(out);
  if (written) {
    exportMessage(session, out, false);
    // Closing can report a write error that went unnoticed until then, so the file counts as
    // written only when both open and close succeed.
    written = out.close();
  }
  if (!written) {
    messageBoxCentre(ctx, pick(ctx, texts::kCannotOpenOutputFile),
                     40);
    waitKeyOrClick(ctx);
  } else if (!blankCommand(command)) {
    runOutsideCommand(ctx, viewerCommandLine(command));
    msgbase::noteAreaFilesChanged(session.base);
  }

  console.setScreenSize(console.screenWidth(), console.screenLength());
  resetMouse(ctx);
  // The mouse range counts eight units to a character cell: a screen of 80 by 25 gives 1 to 639
  // across and 1 to 199 down.
  setMouseRange(ctx, 1, 1, 8 * console.screenWidth() - 1, 8 * console.screenLength() - 1);
}

}  // namespace reader
