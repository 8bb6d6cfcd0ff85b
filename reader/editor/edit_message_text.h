// The editing step of a message: the body in the text file "MsgTmp" edited by
// the user's own editor (editorCommand slot 4) or by the internal one.
#pragma once

#include <string_view>

#include "reader/session/session.h"

namespace reader {

// The DOS name of the message text file, in the current directory.
inline constexpr std::string_view kEditedTextFile = "MsgTmp";

// Edits "MsgTmp", with "EDIT message for NAME" on the internal editor's status
// row. An outside editor gets the file in the locale's charset; when it wrote
// characters that the code page lacks, a notice says how many became "?". Non-zero when the text was saved; 0 when the user abandoned it, when
// the outside editor left the file as it was, removed it or failed.
int editMessageText(Session& session, std::string_view titleName);

}  // namespace reader
