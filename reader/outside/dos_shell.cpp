#include "reader/outside/dos_shell.h"

#include "msgbase/area_files.h"
#include "platform/child_program.h"
#include "platform/format.h"
#include "reader/outside/outside_program.h"

namespace reader {

int dosShell(Session& session, int language) {
  ScreenContext& ctx = session.screen;
  const bool started = runOutsideShell(ctx).started;
  // Whatever ran in the shell may have changed the base's area files.
  msgbase::noteAreaFilesChanged(session.base);
  if (started) return 0;
  // A child cannot change this process's current directory, so there is
  // nothing to put back after a run; only a failure is left to tell.
  const bool italian = language == 1;
  const std::string interpreter = platform::commandInterpreter();
  writeGlyphs(ctx, 1, ctx.console.whereY(),
              platform::format(italian ? "Errore nell'eseguire la shell %s" : "Error executing shell %s",
                               interpreter.c_str()));
  writeGlyphs(ctx, 1, ctx.console.whereY() + 1,
              italian ? "Premi un tasto per continuare" : "Press any key to continue");
  waitKeyOrClick(ctx);
  return 1;
}

}  // namespace reader
