#include "reader/editor/editor_view.h"

#include <algorithm>

#include "reader/editor/editor_screen.h"

namespace reader {

EditorView::EditorView(Session& session, std::string_view titleName, EditorText text)
    : session(session), ctx(session.screen), text(std::move(text)), title(editorTitle(titleName)),
      saved(session.screen.console) {
  // The cursor starts below the leading control lines (a reply link and the
  // like), on the first line the user writes; a text of nothing but control
  // lines gets an empty line for that.
  std::vector<std::string>& lines = this->text.lines;
  const auto isKludge = [&](int n) { return !lines[size_t(n)].empty() && lines[size_t(n)][0] == kKludgeMark; };
  while (cursorRow < textRows() - 1 && isKludge(cursorRow)) {
    if (cursorRow == this->text.lineCount()) {
      if (this->text.cutShort() || lines.size() >= size_t(kEditorLineSlots)) break;
      lines.emplace_back();
    }
    ++cursorRow;
  }
}

int EditorView::textRows() const { return std::max(ctx.console.screenLength() - 1, 1); }

}  // namespace reader
