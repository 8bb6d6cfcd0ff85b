/*
 * Runs the user's editor on a file and compares the file's stamps from before and after to tell
 * whether it was saved.
 */
#include "reader/editor/outside_editor.h"

#include "platform/dos_file.h"
#include "reader/outside/outside_program.h"

namespace reader {

bool runOutsideEditor(Session& session, std::string_view command, std::string_view dosName) {
  const std::optional<platform::FileStamp> before = platform::fileStamp(dosName);
  if (!runOutsideCommand(session.screen, commandLineForFile(command, dosName))) return false;
  const std::optional<platform::FileStamp> after = platform::fileStamp(dosName);
  // A missing stamp differs from a present one, so a newly created file counts as saved, and a
  // deleted file does not.
  return after && after != before;
}

}  // namespace reader
