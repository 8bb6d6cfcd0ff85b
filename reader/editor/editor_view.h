// What the internal editor works on: its text, where the view stands and where
// the cursor is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "reader/editor/editor_text.h"
#include "reader/session/session.h"

namespace reader {

// A key as the console gives it: a character code, or 0 and the scan code of
// an extended key.
struct EditorKey {
  uint8_t code = 0;
  uint8_t scan = 0;
};

inline constexpr uint8_t kEditorSaveKey = 26;        // Ctrl-Z
inline constexpr uint8_t kEditorDeleteLineKey = 25;  // Ctrl-Y
inline constexpr uint8_t kEditorShellKey = platform::keys::ctrlEnter;  // Ctrl-J

struct EditorView {
  EditorView(Session& session, std::string_view titleName, EditorText text);

  Session& session;
  ScreenContext& ctx;
  EditorText text;
  std::string title;  // the status row's title, cut to its field
  int topLine = 0;
  int cursorRow = 0;        // 0 is the first text row
  size_t cursorColumn = 0;  // 0-based
  ScreenSave saved;         // the screen under the dialog and the shell

  // Rows of the text area: all but the status row.
  int textRows() const;
  int lineNumber() const { return topLine + cursorRow; }
  std::string& line() { return text.lines[size_t(lineNumber())]; }
};

}  // namespace reader
