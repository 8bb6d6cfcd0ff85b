#include "reader/toolkit/help_pages.h"

#include <initializer_list>
#include <optional>

#include "reader/toolkit/help_texts.h"
#include "reader/toolkit/screen_size.h"

namespace reader {
namespace {

void drawPage(ScreenContext& ctx, HelpPageId id) {
  const HelpText& page = helpText(id, ctx.italian());
  clearScreen(ctx);
  cursorHidden(ctx);
  useColours(ctx, ColourEntry::R, ColourEntry::A);
  ctx.console.write(page.title);
  ctx.console.write("\r\n\r\n");
  useColours(ctx, ColourEntry::S, ColourEntry::A);
  for (std::string_view line : page.lines) {
    ctx.console.write(line);
    ctx.console.write("\r\n");
  }
  useColours(ctx, ColourEntry::T, ColourEntry::A);
  for (int i = 0; i < page.blankLinesBeforePrompt; ++i) ctx.console.write("\r\n");
  ctx.console.write(ctx.italian() ? kHelpPromptItalian : kHelpPromptEnglish);
}

// Whether a page follows the terminal: only over a screen that does, since
// the screen below must draw itself anew at the size the page leaves.
enum class Resizes { followed, left };

// Shows the page until a key or a click. A page that follows the terminal is
// drawn again at once when the screen changes size; the page stays at the
// top left, where its lines fit any screen of 80 x 25 or more.
void showPage(ScreenContext& ctx, HelpPageId id, Resizes resizes) {
  std::optional<SizeWatch> watch;
  if (resizes == Resizes::followed) watch.emplace(ctx);
  drawPage(ctx, id);
  waitKeyOrClick(ctx, [&] {
    if (watch && watch->changed()) drawPage(ctx, id);
  });
}

// The screen below is put back as it was; when a page changed the screen's
// size, the screen below draws itself anew instead (its own SizeWatch tells it).
void showPages(ScreenContext& ctx, std::initializer_list<HelpPageId> pages, Resizes resizes) {
  ScreenSave saved(ctx.console);
  saved.save();
  for (HelpPageId id : pages) showPage(ctx, id, resizes);
  ctx.console.setTextColour(ctx.config.colour(ColourEntry::D));
  cursorBlock(ctx);
  saved.restore();
}

}  // namespace

void helpViewer(ScreenContext& ctx) { showPages(ctx, {HelpPageId::viewer}, Resizes::followed); }
void helpMessageList(ScreenContext& ctx) { showPages(ctx, {HelpPageId::messageList}, Resizes::followed); }
void helpAreaSelection(ScreenContext& ctx) { showPages(ctx, {HelpPageId::areaSelection}, Resizes::followed); }
// The composition form and the editor do not follow the terminal yet: over
// them a resize waits until a screen that follows it comes back.
void helpComposition(ScreenContext& ctx) {
  showPages(ctx, {HelpPageId::compositionKeys, HelpPageId::compositionFlags}, Resizes::left);
}
void helpEditor(ScreenContext& ctx) { showPages(ctx, {HelpPageId::editor}, Resizes::left); }

}  // namespace reader
