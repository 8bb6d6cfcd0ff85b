#include "reader/toolkit/help_pages.h"

#include <initializer_list>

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

// Shows the page until a key or a click, drawn again at once when the screen
// changes size; the page stays at the top left, where its lines fit any
// screen of 80 x 25 or more. Every screen with a help page follows the
// terminal, so it draws itself anew at the size the page leaves.
void showPage(ScreenContext& ctx, HelpPageId id) {
  SizeWatch watch(ctx);
  drawPage(ctx, id);
  waitKeyOrClick(ctx, [&] {
    if (watch.changed()) drawPage(ctx, id);
  });
}

// The screen below is put back as it was; when a page changed the screen's
// size, the screen below draws itself anew instead (its own SizeWatch tells it).
void showPages(ScreenContext& ctx, std::initializer_list<HelpPageId> pages) {
  ScreenSave saved(ctx.console);
  saved.save();
  for (HelpPageId id : pages) showPage(ctx, id);
  ctx.console.setTextColour(ctx.config.colour(ColourEntry::D));
  cursorBlock(ctx);
  saved.restore();
}

}  // namespace

void helpViewer(ScreenContext& ctx) { showPages(ctx, {HelpPageId::viewer}); }
void helpMessageList(ScreenContext& ctx) { showPages(ctx, {HelpPageId::messageList}); }
void helpAreaSelection(ScreenContext& ctx) { showPages(ctx, {HelpPageId::areaSelection}); }
void helpComposition(ScreenContext& ctx) {
  showPages(ctx, {HelpPageId::compositionKeys, HelpPageId::compositionFlags});
}
void helpEditor(ScreenContext& ctx) { showPages(ctx, {HelpPageId::editor}); }
void helpSearchResults(ScreenContext& ctx) { showPages(ctx, {HelpPageId::searchResults}); }

}  // namespace reader
