// The texts of the editing step, in CP437, English and Italian.
#pragma once

#include <string_view>

namespace reader {

struct EditorTexts {
  // The buttons of the status row.
  std::string_view abortButton;
  std::string_view saveButton;
  std::string_view helpButton;
  std::string_view confirmAbort;
  // Takes the number of lines the editor holds.
  std::string_view cutShortNotice;
  std::string_view cannotOpen;
  std::string_view cannotWrite;
  // What the outside editor wrote that the code page lacks: one character,
  // and a number of them (takes the number).
  std::string_view oneStandIn;
  std::string_view standIns;
};

// The title of the status row, in English only; takes the name.
inline constexpr std::string_view kEditorTitle = "EDIT message for %s";
// The page field of the status row; takes the page number.
inline constexpr std::string_view kEditorPage = "pg#%d";

const EditorTexts& editorTexts(bool italian);

}  // namespace reader
