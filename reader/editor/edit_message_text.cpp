/*
 * Lets the user edit the message text file and reports 1 when it was saved, 0 otherwise. A
 * non-blank configured command hands the file to the outside editor; without one, the text is
 * loaded into a view that the internal editor works on until it is saved or abandoned. Both paths
 * report trouble through the same notice, which waits for a key or click.
 */
#include "reader/editor/edit_message_text.h"

#include <optional>
#include <string>

#include "platform/dos_file.h"
#include "platform/format.h"
#include "reader/editor/editor_texts.h"
#include "reader/editor/internal_editor.h"
#include "reader/editor/outside_editor.h"
#include "reader/editor/text_file.h"
#include "reader/outside/outside_program.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

void notice(ScreenContext& ctx, std::string_view text) {
  cursorHidden(ctx);
  messageBoxCentre(ctx, text, int(text.size()));
  waitKeyOrClick(ctx);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

bool editInternally(Session& session, std::string_view titleName) {
  ScreenContext& ctx = session.screen;
  const EditorTexts& texts = editorTexts(ctx.italian());
  // A new text starts as one empty line, as a text file written here.
  if (!platform::fileExists(kEditedTextFile)) writeWholeFile(kEditedTextFile, "\n");
  const std::optional<std::string> bytes = readWholeFile(kEditedTextFile);
  if (!bytes) {
    clearScreen(ctx);
    notice(ctx, texts.cannotOpen);
    clearScreen(ctx);
    return false;
  }

  // A taller screen leaves fewer lines for text: 700 slots less 25 rows gives 675, less 50 gives
  // 650.
  const int maxLines = kEditorLineSlots - ctx.console.screenLength();
  EditorView view(session, titleName, loadEditorText(*bytes, maxLines));
  clearScreen(ctx);
  if (view.text.cutShort()) notice(ctx, platform::format(texts.cutShortNotice.data(), maxLines));
  for (;;) {
    clearScreen(ctx);
    // Abandoning writes nothing, so the file keeps its earlier bytes; one created above stays
    // behind holding a single LF.
    if (runInternalEditor(view) == EditorStep::abandon) {
      clearScreen(ctx);
      return false;
    }
    if (writeWholeFile(kEditedTextFile, savedEditorText(view.text))) return true;
    // The text is still all here: the user can make room and save again.
    notice(ctx, texts.cannotWrite);
  }
}

}  // namespace

int editMessageText(Session& session, std::string_view titleName) {
  const std::string command = session.config.editorCommand[kMessageEditorSlot].str();
  // Blanks alone count as no command, since with the file name after them they would run the text
  // file itself.
  if (!blankCommand(command)) {
    size_t standIns = 0;
    if (!runOutsideEditor(session, command, kEditedTextFile, standIns)) return 0;
    if (standIns != 0) {
      // Told before the message can be posted, so the user may edit again.
      ScreenContext& ctx = session.screen;
      const EditorTexts& texts = editorTexts(ctx.italian());
      clearScreen(ctx);
      notice(ctx, standIns == 1 ? std::string(texts.oneStandIn)
                                : platform::format(texts.standIns.data(), standIns));
      clearScreen(ctx);
    }
    return 1;
  }
  return editInternally(session, titleName) ? 1 : 0;
}

}  // namespace reader
