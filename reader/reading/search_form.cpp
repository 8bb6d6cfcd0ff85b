/*
 * Asks in a dialog box for a search text and then for where to look. askWhatToFind works on a Form
 * copied from the caller's SearchMemory and alternates between editLine for the text and
 * chooseWhere for the options, until the search starts or the form is cancelled. The memory is
 * written back only when the search starts, so cancelling leaves it as it was. The form also
 * remembers its current hint, which lets a resize redraw the box as it stood.
 */
#include "reader/reading/search_form.h"

#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/keys.h"
#include "reader/reading/search_texts.h"
#include "reader/toolkit/backdrop.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/list_input.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

constexpr int kBoxTop = 9;
constexpr int kInsideLines = 5;
// Callers go through left(), which adds the offset of the centred box on wider screens.
constexpr int kLeft = 4;  // inside the frame, one blank from it, on 80 columns
constexpr int kTextRow = 10;
constexpr int kFieldsRow = 11;
constexpr int kAreasRow = 12;
constexpr int kHintRow = 14;
constexpr int kTextLength = 60;
constexpr int kHintWidth = 73;

constexpr uint8_t kBackspace = 8;

struct Form {
  std::string typed;
  msgbase::SearchFields fields;
  bool everyArea = false;
  // Kept for redrawing after a resize. showHint stores the address of its argument, so a hint
  // passed there must outlive the form.
  const Bilingual* hint = &texts::kTypeTheText;
};

// The form is drawn in the middle of a wider screen, with the frame.
int left(const ScreenContext& ctx) { return kLeft + dialogColumnOffset(ctx); }

// A choice on the form: where it is drawn and the key that changes it.
struct Choice {
  int row;
  int first;
  int last;
  uint8_t key;
};

std::string mark(bool on, bool round) {
  if (round) return on ? "(*) " : "( ) ";
  return on ? "[x] " : "[ ] ";
}

// Draws the choices in the dialog colours and returns where each one is.
std::vector<Choice> drawChoices(ScreenContext& ctx, const Form& form) {
  useColours(ctx, ColourEntry::K, ColourEntry::L);
  std::vector<Choice> choices;
  // Writes one choice, records the columns it covers and moves on past a gap of two blanks: a text
  // of 10 characters at column 20 covers 20 to 29, and the next starts at 32. Positions are
  // computed because the label lengths depend on the language.
  auto item = [&](int row, int& column, std::string text, uint8_t key) {
    writeGlyphs(ctx, column, row, text);
    choices.push_back({row, column, column + int(text.size()) - 1, key});
    column += int(text.size()) + 2;
  };
  int column = left(ctx);
  writeBlanks(ctx, column, kFieldsRow, kHintWidth);
  writeGlyphs(ctx, column, kFieldsRow, pick(ctx, texts::kLookInLabel));
  column += int(pick(ctx, texts::kLookInLabel).size()) + 1;
  const msgbase::SearchFields& f = form.fields;
  item(kFieldsRow, column, mark(f.sender, false) + std::string(pick(ctx, texts::kSenderOption)), 'F');
  item(kFieldsRow, column, mark(f.addressee, false) + std::string(pick(ctx, texts::kAddresseeOption)), 'T');
  item(kFieldsRow, column, mark(f.subject, false) + std::string(pick(ctx, texts::kSubjectOption)), 'S');
  item(kFieldsRow, column, mark(f.text, false) + std::string(pick(ctx, texts::kTextOption)), 'B');
  column = left(ctx);
  writeBlanks(ctx, column, kAreasRow, kHintWidth);
  writeGlyphs(ctx, column, kAreasRow, pick(ctx, texts::kAreasLabel));
  column += int(pick(ctx, texts::kAreasLabel).size()) + 1;
  // Both area choices carry the same key, as they show the two states of one flag.
  item(kAreasRow, column, mark(!form.everyArea, true) + std::string(pick(ctx, texts::kThisAreaOption)), 'A');
  item(kAreasRow, column, mark(form.everyArea, true) + std::string(pick(ctx, texts::kEveryAreaOption)), 'A');
  return choices;
}

void drawHint(ScreenContext& ctx, const Bilingual& hint) {
  useColours(ctx, ColourEntry::K, ColourEntry::L);
  writeBlanks(ctx, left(ctx), kHintRow, kHintWidth);
  writeGlyphs(ctx, left(ctx), kHintRow, pick(ctx, hint));
}

void showHint(ScreenContext& ctx, Form& form, const Bilingual& hint) {
  form.hint = &hint;
  drawHint(ctx, hint);
}

int textColumn(const ScreenContext& ctx) { return left(ctx) + int(pick(ctx, texts::kFindLabel).size()); }

// Leaves the hint row empty, so whoever redraws the box has to call drawHint or showHint as well.
void drawForm(ScreenContext& ctx, const Form& form) {
  cursorHidden(ctx);
  useColours(ctx, ColourEntry::K, ColourEntry::L);
  drawDialogBox(ctx, kBoxTop, kInsideLines);
  writeGlyphs(ctx, left(ctx), kTextRow, pick(ctx, texts::kFindLabel));
  // Cut or padded to exactly 60 characters, so that the whole width of the field is visible even
  // when little or nothing was typed.
  std::string shown = form.typed.substr(0, kTextLength);
  shown.resize(kTextLength, '\xB0');
  writeGlyphs(ctx, textColumn(ctx), kTextRow, shown);
  drawChoices(ctx, form);
}

void toggle(Form& form, uint8_t key) {
  msgbase::SearchFields& f = form.fields;
  switch (key) {
    case 'F': f.sender = !f.sender; break;
    case 'T': f.addressee = !f.addressee; break;
    case 'S': f.subject = !f.subject; break;
    case 'B': f.text = !f.text; break;
    case 'A': form.everyArea = !form.everyArea; break;
  }
}

enum class Next { search, editText, cancel };

// The choices, until the search starts, the text is wanted again or the form
// is cancelled.
Next chooseWhere(ScreenContext& ctx, Form& form) {
  showHint(ctx, form, texts::kChooseWhere);
  ModalSizeWatch sizeWatch(ctx);
  for (;;) {
    // Drawn again on each pass, which shows the last toggle and gives the click test below the
    // positions valid for the current screen width.
    const std::vector<Choice> choices = drawChoices(ctx, form);
    cursorHidden(ctx);
    showMouse(ctx);
    const bool waited = waitForKeyOrPress(ctx, true, &sizeWatch);
    hideMouse(ctx);
    if (!waited) continue;  // drawn anew at the new size, the choices where they are now
    const ListInput input = takeListInput(ctx);
    uint8_t key = 0;
    if (input.kind == ListInput::Kind::click) {
      if (input.row == kTextRow) return Next::editText;
      // A click turns into the key of the choice under it, so mouse and keyboard share the switch
      // below. A click beside the choices leaves the key at 0 and ends in the beep.
      for (const Choice& c : choices)
        if (input.row == c.row && input.column >= c.first && input.column <= c.last) key = c.key;
    } else if (input.kind == ListInput::Kind::key) {
      key = uint8_t(platform::upperAscii(input.code));
    } else if (input.code == platform::keys::scan::left) {
      return Next::editText;
    }
    switch (key) {
      case platform::keys::enter:
        // With no field marked, Enter starts nothing: it beeps and the form stays open.
        if (form.fields.any()) return Next::search;
        break;
      case platform::keys::escape: return Next::cancel;
      case kBackspace: return Next::editText;
      case 'F':
      case 'T':
      case 'S':
      case 'B':
      // Goes straight to the next pass, past the beep meant for refused input.
      case 'A': toggle(form, key); continue;
    }
    beep(ctx);
  }
}

}  // namespace

bool askWhatToFind(ScreenContext& ctx, SearchMemory& memory) {
  Form form{memory.typed, memory.fields, memory.everyArea};
  drawForm(ctx, form);
  // Lives until the function returns, so its redraw serves both the text entry and the choices. It
  // reads the form by reference and therefore shows the current marks and hint.
  const FormOverScreen shown(ctx, [&] {
    drawForm(ctx, form);
    drawHint(ctx, *form.hint);
  });
  for (;;) {
    showHint(ctx, form, texts::kTypeTheText);
    useColours(ctx, ColourEntry::K, ColourEntry::L);
    // Edited in a copy; form.typed changes only once the entry is accepted.
    std::string typed = form.typed;
    const int accepted = editLine(ctx, textColumn(ctx), kTextRow, kTextLength, typed, CaseMode::asTyped, false);
    cursorHidden(ctx);
    if (accepted != 0) return false;
    form.typed = typed;
    // Refuses a text that gives the matcher nothing to look for. The form already holds it, so the
    // next pass offers it for editing again.
    if (msgbase::TextMatcher(typed).empty()) {
      beep(ctx);
      continue;
    }
    switch (chooseWhere(ctx, form)) {
      case Next::search:
        memory.typed = form.typed;
        memory.fields = form.fields;
        memory.everyArea = form.everyArea;
        return true;
      case Next::cancel: return false;
      // Back to the text entry, with the marks chosen so far still in the form.
      case Next::editText: break;
    }
  }
}

}  // namespace reader
