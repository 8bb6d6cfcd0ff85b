#include "reader/compose/header_form.h"

#include "msgbase/area_table.h"
#include "msgbase/message_index.h"
#include "msgbase/origins.h"
#include "platform/ascii_case.h"
#include "platform/keys.h"
#include "reader/compose/compose_texts.h"
#include "reader/compose/header_form_screen.h"
#include "reader/compose/header_form_texts.h"
#include "reader/compose/recipient_lookup.h"
#include "reader/compose/store_message.h"
#include "reader/reading/origin_selection.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/help_pages.h"
#include "reader/toolkit/list_input.h"
#include "reader/toolkit/screen_size.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

constexpr int kBoxTextLength = 72;
constexpr int kSubjectPromptLength = 24;
constexpr int kSubjectBoxRow = 15;
// Both special codes are negative, clear of the letters and control codes the form acts on.
constexpr int kNoKey = -1;  // a click or key that only beeps
constexpr int kResized = -2;  // the terminal changed size: the form is drawn anew

// Click rows of the form: two rows a field, the flags two a row from this one.
constexpr int kFirstFlagRow = 14;

// The origin of the form's area when the area was taken, and the origin table
// then: an origin change the user does not keep is undone whole, including the
// text of a slot that a new origin took over.
struct OriginWatch {
  int area = -1;
  uint8_t originIndex = 0;
  // Kept so that an undo does not leave the area table marked for writing, yet a mark that was
  // there before survives.
  bool areaTableDirty = false;
  msgbase::OriginTable origins;
};

OriginWatch watchOrigin(Session& session, int area) {
  return {area, msgbase::areaRecord(session.base, area).originIndex, session.base.areas.areaDirty,
          session.base.origins};
}

bool originChanged(Session& session, const OriginWatch& watch) {
  return msgbase::areaRecord(session.base, watch.area).originIndex != watch.originIndex;
}

void undoOriginChange(Session& session, const OriginWatch& watch) {
  msgbase::Base& base = session.base;
  base.origins = watch.origins;
  msgbase::changeAreaRecord(base, watch.area, [&](msgbase::AreaRecord& r) { r.originIndex = watch.originIndex; });
  // Put back last, so that whatever the record change above does to the mark does not last.
  base.areas.areaDirty = watch.areaTableDirty;
}

// Asks whether the origin chosen for the area is kept; kept, the area table and
// the origin table are written at once.
void settleOrigin(Session& session, const OriginWatch& watch) {
  msgbase::Base& base = session.base;
  // With the same origin index, or outside echomail, nothing is asked and the tables go back to
  // their state when the area was taken.
  if (!originChanged(session, watch) || !msgbase::areaRecord(base, watch.area).isEchomail()) {
    undoOriginChange(session, watch);
    return;
  }
  if (!askYesNo(session.screen, pick(session.screen, texts::kSaveOrigin), true)) {
    undoOriginChange(session, watch);
    return;
  }
  base.areas.areaDirty = true;
  msgbase::saveAreaTable(base, true);
  msgbase::saveOrigins(base);
}

void tellRefusal(ScreenContext& ctx, StoreResult result) {
  const Bilingual& text = result == StoreResult::tooLong          ? texts::kTextTooLong
                          : result == StoreResult::areaFull       ? texts::kAreaFull
                          : result == StoreResult::unreadableText ? texts::kTextUnreadable
                                                                  : texts::kWriteFailed;
  const std::string_view shown = pick(ctx, text);
  noticeAndWait(ctx, shown, int(shown.size()));
}

class HeaderForm {
 public:
  HeaderForm(Session& session, const Screens& screens, ComposedMessage& message)
      : session_(session), ctx_(session.screen), screens_(screens), m_(message),
        sizeWatch_(ctx_, [this] { drawHeaderForm(session_, m_); }) {}

  int run() {
    // A forward arrives without an area. Its flags wait until now because they depend on whether
    // the chosen area is netmail.
    if (m_.area < 0) {
      m_.area = screens_.selectArea(session_, false, false, 0);
      m_.attributes = netmail() ? session_.config.defaultNetmailFlags : 0;
    }
    // Must follow the choice of area and come before the origin can be changed. Leaving at the
    // recipient prompt needs no undo, as the origin has not been touched yet.
    watch_ = watchOrigin(session_, m_.area);
    if (m_.recipient.empty() && !askRecipient()) return -1;
    for (;;) {
      // Drawn on every pass, because the actions leave boxes or a cleared screen behind.
      drawHeaderForm(session_, m_);
      const int key = nextKey();
      if (key == '\r' || key == ' ') {
        if (post()) return m_.area;
      } else if (key == platform::keys::escape || key == 'X') {
        // The default here is no, unlike the question about the origin, so a stray Enter does not
        // lose the message.
        if (askYesNo(ctx_, pick(ctx_, texts::kConfirmAbort), false)) {
          undoOriginChange(session_, watch_);
          return -1;
        }
      } else {
        act(key);
      }
    }
  }

 private:
  bool netmail() { return msgbase::areaRecord(session_.base, m_.area).isNetmail(); }

  int nextKey() {
    showMouse(ctx_);
    const bool inputWaiting = waitForKeyOrPress(ctx_, true, &sizeWatch_);
    hideMouse(ctx_);
    if (!inputWaiting) return kResized;
    const ListInput input = takeListInput(ctx_);
    switch (input.kind) {
      case ListInput::Kind::click: {
        const char key = formKeyForClick(input.column, input.row, ctx_.console.screenLength());
        return key == 0 ? kNoKey : key;
      }
      case ListInput::Kind::extendedKey: return input.code == platform::keys::scan::f1 ? '?' : kNoKey;
      case ListInput::Kind::key: break;
    }
    return platform::upperAscii(input.code);
  }

  // A forward has no recipient yet: it is asked before the form opens.
  bool askRecipient() {
    clearScreen(ctx_);
    ctx_.console.write(pick(ctx_, texts::kForwardTo));
    std::string name;
    if (!typeName(name)) return false;
    if (!name.empty()) m_.recipient = name;
    // A failed lookup does not end the forward: the form opens anyway, and T can start the lookup
    // again.
    if (netmail()) lookUpRecipientAddress(session_, AddressPrompt::line, m_);
    return true;
  }

  // A name in the alias form at the cursor, starting empty.
  bool typeName(std::string& name) {
    platform::Console& console = ctx_.console;
    return editLine(ctx_, console.whereX(), console.whereY(), kMaxNameLength, name, CaseMode::wordCapitals, true) == 0;
  }

  // A new name for a field, in a box; an empty or cancelled answer keeps it.
  bool askNewName(const Bilingual& prompt, std::string& field) {
    messageBoxCentre(ctx_, pick(ctx_, prompt), kBoxTextLength);
    std::string name;
    // False also means that the field is unchanged, so T looks up an address only for a new name.
    if (!typeName(name) || name.empty()) return false;
    field = name;
    return true;
  }

  void askSubject() {
    messageBoxCentre(ctx_, pick(ctx_, texts::kNewSubject), kSubjectPromptLength);
    messageBox(ctx_, "", kBoxTextLength, kSubjectBoxRow);
    platform::Console& console = ctx_.console;
    // Editing starts from the present subject, on a copy, so that a cancelled edit leaves the
    // field alone.
    std::string subject = m_.subject;
    if (editLine(ctx_, console.whereX(), console.whereY(), kMaxSubjectForm, subject, CaseMode::asTyped, false) == 0)
      m_.subject = subject;
  }

  void changeArea() {
    if (m_.changing) return beep(ctx_);
    // Read before m_.area changes, since netmail() looks at the area the message has now.
    const bool wasNetmail = netmail();
    const int area = screens_.selectArea(session_, false, false, m_.area);
    // Choosing the same area again keeps the watch, so an origin already picked there is not
    // undone.
    if (area == m_.area || !msgbase::areaExists(session_.base, area)) return;
    // Only the origin of the area posted in is asked about.
    undoOriginChange(session_, watch_);
    // The undo above needs the old watch, so the new one is taken after it.
    m_.area = area;
    watch_ = watchOrigin(session_, area);
    // Leaving netmail clears the flags and entering it adds the configured ones. Going from one
    // netmail area to another keeps what the user toggled.
    if (!netmail())
      m_.attributes = 0;
    else if (!wasNetmail)
      m_.attributes |= session_.config.defaultNetmailFlags;
  }

  void changeOrigin() {
    if (m_.changing || !msgbase::areaRecord(session_.base, m_.area).isEchomail()) return beep(ctx_);
    // The choice is not noted here; settleOrigin finds it later by comparing the area's origin
    // index with the watch.
    selectOrigin(session_, m_.area);
  }

  void shell() {
    clearScreen(ctx_);
    screens_.dosShell(session_, session_.config.language);
    // The shell may leave the screen in another state, so it is set up again before run draws the
    // form.
    setUpScreen(ctx_);
    cursorHidden(ctx_);
  }

  void toggleFlag(int key) {
    for (const FormFlag& flag : formFlags())
      if (flag.key == key) {
        // Exclusive or: the same key pressed twice restores the flag.
        m_.attributes ^= flag.bit;
        return;
      }
    beep(ctx_);
  }

  void act(int key) {
    switch (key) {
      case '?': helpComposition(ctx_); break;
      case 'A': changeArea(); break;
      case 'B': editMessageBody(session_, screens_, m_.recipient); break;
      case 'O': changeOrigin(); break;
      case 'F': askNewName(texts::kNewSender, m_.sender); break;
      case 'T':
        if (askNewName(texts::kNewRecipient, m_.recipient) && netmail())
          lookUpRecipientAddress(session_, AddressPrompt::box, m_);
        break;
      case 'S': askSubject(); break;
      case 'J': shell(); break;
      case kNoKey: beep(ctx_); break;
      // Nothing to do, since run draws the form at the new size on its next pass.
      case kResized: break;
      default: toggleFlag(key); break;
    }
    useColours(ctx_, ColourEntry::D, ColourEntry::A);
  }

  // Stores the message; a refusal is told and the form stays open.
  bool post() {
    if (netmail() && !confirmUnlistedAddress(session_, m_)) return false;
    const int slot = m_.changing ? session_.state.currentMessage : -1;
    const StoreResult result = storeComposedMessage(session_, m_, slot);
    if (result != StoreResult::stored) {
      tellRefusal(ctx_, result);
      return false;
    }
    settleOrigin(session_, watch_);
    return true;
  }

  Session& session_;
  ScreenContext& ctx_;
  const Screens& screens_;
  ComposedMessage& m_;
  SizeWatch sizeWatch_;  // declared after ctx_, which it is made from
  OriginWatch watch_;
};

}  // namespace

char formKeyForClick(int column, int row, int lastRow) {
  if (row == lastRow) {
    char key = 0;
    for (const FormButton& button : formButtons())
      if (column >= button.column) key = button.key;
    return key;
  }
  static constexpr char kFieldKeys[] = {'F', 'T', 'A', 'S', 'O', 'B'};
  if (row >= 1 && row <= 12) return kFieldKeys[(row - 1) / 2];
  // Two flags a row, each answering on its row and the row under it; the
  // last two on their own row only.
  const std::span<const FormFlag> flags = formFlags();
  if (row >= kFirstFlagRow && row <= flags.back().row) {
    const size_t pair = size_t(row - kFirstFlagRow) / 2;
    const FormFlag& right = flags[2 * pair + 1];
    return column < right.column ? flags[2 * pair].key : right.key;
  }
  return 0;
}

void setUpMouseAgain(ScreenContext& ctx) {
  resetMouse(ctx);
  // The range counts 8 units to a character cell: an 80 by 25 screen gives 1 to 639 across and 1
  // to 199 down.
  setMouseRange(ctx, 1, 1, 8 * ctx.console.screenWidth() - 1, 8 * ctx.console.screenLength() - 1);
  parkMouse(ctx);
}

bool editMessageBody(Session& session, const Screens& screens, std::string_view titleName) {
  bool saved = false;
  // Without an editor set this beeps and reports not saved, so a new message or a reply ends
  // there.
  if (screens.editMessageText)
    saved = screens.editMessageText(session, titleName) != 0;
  else
    beep(session.screen);
  setUpMouseAgain(session.screen);
  return saved;
}

int headerForm(Session& session, const Screens& screens, ComposedMessage& message) {
  return HeaderForm(session, screens, message).run();
}

}  // namespace reader
