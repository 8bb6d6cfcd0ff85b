// The internal editor's keys and its waiting loop.
//
// Typing inserts at the cursor and wraps a line that reaches 77 characters at
// its last blank from column 60 on; Enter opens an empty line below without
// splitting the current one, and no key joins lines. After a key only what it
// changed is drawn again. A refused key beeps and changes nothing.
#pragma once

#include "reader/editor/editor_view.h"

namespace reader {

enum class EditorStep { editing, save, abandon };

// Acts on one key: F1 help, the moves, Del, Backspace, Enter, Ctrl-Y or 127,
// Ctrl-J shell, Ctrl-Z save, Esc with its confirmation; any other character is
// typed, "i" with a grave accent (0x8D, the soft line break) as "i'".
EditorStep applyEditorKey(EditorView& view, EditorKey key);

// Draws the screen and waits for keys and clicks, with the clock kept current
// and the pointer shown, until the user saves or abandons.
EditorStep runInternalEditor(EditorView& view);

}  // namespace reader
