#include "reader/outside/export_command.h"

#include "msgbase/area_table.h"
#include "platform/dos_file.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/message_box.h"
#include "reader/outside/outside_texts.h"

namespace reader {

std::string exportNameFromNotes(std::string_view notes) {
  size_t at = std::string_view::npos;
  // The order of the marks decides, not their place in the notes: "sv:a SV:B.TXT;x" gives "B.TXT".
  for (std::string_view mark : {"SV:", "Sv:", "sv:"})
    if ((at = notes.find(mark)) != std::string_view::npos) break;
  if (at == std::string_view::npos) return {};
  std::string_view rest = notes.substr(at + 3);
  // Without a separator the search gives npos, and substr then keeps the whole rest.
  rest = rest.substr(0, rest.find_first_of(" ;,"));
  return std::string(rest.substr(0, kExportNameLength));
}

void exportCommand(Session& session, const Screens& screens) {
  ScreenContext& ctx = session.screen;
  ReaderState& state = session.state;
  std::string proposed = exportNameFromNotes(msgbase::areaRecord(session.base, state.currentArea).notes.str());
  if (!proposed.empty()) state.exportName = proposed;

  messageBoxCentre(ctx, pick(ctx, texts::kInsertFileName), 72);
  const int accepted = editLine(ctx, ctx.console.whereX(), ctx.console.whereY(), kExportNameLength, state.exportName,
                                CaseMode::asTyped, false);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  if (accepted != 0 || state.exportName.empty()) return;

  // Appending creates the file when it is missing. The name is the user's,
  // on this file system: taken as typed, letter case included.
  platform::File out = platform::File::openHost(state.exportName, platform::FileMode::append);
  if (!out) {
    noticeAndWait(ctx, pick(ctx, texts::kCannotOpenOutputFile), 40);
    return;
  }
  screens.exportMessage(session, out, false);
  out.close();
}

}  // namespace reader
