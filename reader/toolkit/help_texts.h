// The texts of the help pages, in CP437, English and Italian.
#pragma once

#include <span>
#include <string_view>

namespace reader {

enum class HelpPageId {
  viewer,
  messageList,
  areaSelection,
  compositionKeys,
  compositionFlags,
  editor,
  searchResults,
};

struct HelpText {
  std::string_view title;
  // Written one per line; an empty entry is an empty line.
  std::span<const std::string_view> lines;
  // Empty lines between the last text line and the closing prompt.
  int blankLinesBeforePrompt = 1;
};

const HelpText& helpText(HelpPageId page, bool italian);

inline constexpr std::string_view kHelpPromptEnglish = "Press any key to continue";
inline constexpr std::string_view kHelpPromptItalian = "Premi un tasto per continuare";

}  // namespace reader
