/*
 * Converts the message text to the locale's charset, runs the user's own editor on it, converts it
 * back and tells whether the editor changed the file.
 */
#include "reader/editor/outside_editor.h"

#include "platform/charsets.h"
#include "platform/dos_file.h"
#include "platform/locale_charset.h"
#include "reader/editor/text_file.h"
#include "reader/outside/outside_program.h"

namespace reader {

// `standIns` keeps the caller's value when the file cannot be read after the run.
bool runOutsideEditor(Session& session, std::string_view command, std::string_view dosName, size_t& standIns) {
  const platform::Charset locale = platform::localeCharset();
  if (std::optional<std::string> cp437 = readWholeFile(dosName)) {
    const std::string text = platform::toUserText(*cp437, locale);
    if (text != *cp437) writeWholeFile(dosName, text);
  }
  // Taken after the conversion above, as `after` is taken before the one below, so that neither
  // rewrite counts as an edit.
  const std::optional<platform::FileStamp> before = platform::fileStamp(dosName);
  const bool ran = runOutsideCommand(session.screen, commandLineForFile(command, dosName));
  const std::optional<platform::FileStamp> after = platform::fileStamp(dosName);
  // The file goes back to the base's code page whatever became of the edit:
  // the text is kept for another go.
  if (std::optional<std::string> written = readWholeFile(dosName)) {
    platform::Cp437Text back = platform::userTextToCp437(*written, locale, platform::TextUse::body);
    if (back.text != *written) writeWholeFile(dosName, back.text);
    standIns = back.standIns;
  }
  return ran && after && after != before;
}

}  // namespace reader
