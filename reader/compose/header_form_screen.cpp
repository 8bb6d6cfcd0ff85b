/*
 * Paints the whole form from the message and from the area and origin tables, changing none of
 * them. drawHeaderForm clears the screen, then writes a label and a value for each field, the
 * flags, the help and the buttons, setting the colours before it writes. The rows and columns used
 * here must agree with formKeyForClick, which turns a mouse click back into a key.
 */
#include "reader/compose/header_form_screen.h"

#include "msgbase/area_table.h"
#include "platform/format.h"
#include "reader/compose/header_form_texts.h"

namespace reader {
namespace {

// Labels fill columns 1 to 8 and a value starts with a blank, so its text begins in column 10. A
// subject of 71 characters then ends in column 80.
constexpr int kValueColumn = 9;
constexpr int kFlagsTitleRow = 13;
constexpr int kHelpColumn = 60;
constexpr int kHelpFirstRow = 11;

void label(ScreenContext& ctx, int row, std::string_view text, bool changeable) {
  if (changeable)
    useColours(ctx, ColourEntry::O, ColourEntry::N);
  else
    useColours(ctx, ColourEntry::Q, ColourEntry::P);
  writeGlyphs(ctx, 1, row, text);
}

void value(ScreenContext& ctx, int row, std::string_view text) {
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  writeGlyphs(ctx, kValueColumn, row, text);
}

// An address is shown for netmail alone; when it is set, the internet address takes the place of
// the destination.
std::string recipientText(const ComposedMessage& m, bool netmail) {
  if (!netmail) return " " + m.recipient;
  if (!m.internetAddress.empty()) return " " + m.internetAddress + " (" + m.recipient + ")";
  return " " + m.recipient + " (" + msgbase::formatAddress(m.destination) + ")";
}

void drawFlags(ScreenContext& ctx, uint16_t attributes) {
  useColours(ctx, ColourEntry::B, ColourEntry::A);
  writeGlyphs(ctx, 1, kFlagsTitleRow, pick(ctx, texts::kFormFlagsTitle));
  for (const FormFlag& flag : formFlags()) {
    useColours(ctx, ColourEntry::O, ColourEntry::N);
    writeGlyphs(ctx, flag.column, flag.row, flag.label);
    useColours(ctx, ColourEntry::B, ColourEntry::A);
    // "ON" needs no padding to cover an earlier "OFF", because the screen is cleared before the
    // flags are drawn.
    writeGlyphs(ctx, flag.column + int(flag.label.size()), flag.row, (attributes & flag.bit) ? "ON" : "OFF");
  }
}

void drawHelpAndButtons(ScreenContext& ctx) {
  useColours(ctx, ColourEntry::T, ColourEntry::A);
  int row = kHelpFirstRow;
  for (std::string_view line : formHelpLines(ctx.italian())) writeGlyphs(ctx, kHelpColumn, row++, line);
  const int lastRow = ctx.console.screenLength();
  useColours(ctx, ColourEntry::O, ColourEntry::N);
  for (const FormButton& button : formButtons()) writeGlyphs(ctx, button.column, lastRow, pick(ctx, button.text));
}

}  // namespace

void drawHeaderForm(Session& session, const ComposedMessage& m) {
  ScreenContext& ctx = session.screen;
  hideMouse(ctx);
  cursorHidden(ctx);
  clearScreen(ctx);
  const msgbase::AreaRecord& area = msgbase::areaRecord(session.base, m.area);
  const bool netmail = area.isNetmail();
  // The same condition under which HeaderForm lets the origin be changed; otherwise row 9 gets the
  // colours of a fixed label and a stock text.
  const bool originLine = area.isEchomail() && !m.changing;
  const std::string areaText =
      platform::format(" %d:%s (%s)", m.area, area.description.str().c_str(), area.tag.str().c_str());
  const std::string originText = session.base.origins.entries[area.originIndex].str();

  label(ctx, 1, texts::kFormFromLabel, true);
  value(ctx, 1, " " + m.sender);
  label(ctx, 3, texts::kFormToLabel, true);
  value(ctx, 3, recipientText(m, netmail));
  label(ctx, 5, texts::kFormAreaLabel, !m.changing);
  value(ctx, 5, areaText);
  label(ctx, 7, texts::kFormSubjectLabel, true);
  value(ctx, 7, " " + m.subject);
  label(ctx, 9, texts::kFormOriginLabel, originLine);
  if (originLine)
    value(ctx, 9, " " + originText);
  else
    value(ctx, 9, m.changing ? texts::kFormOriginInBody : texts::kFormNoOrigin);
  label(ctx, 11, texts::kFormBodyLabel, true);
  value(ctx, 11, texts::kFormBodyValue);
  drawFlags(ctx, m.attributes);
  drawHelpAndButtons(ctx);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

}  // namespace reader
