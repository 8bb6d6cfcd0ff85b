#include "reader/reading/message_list.h"

#include <algorithm>
#include <optional>
#include <string>

#include "reader/session/busy_base.h"
#include "msgbase/shown_subject.h"
#include "msgbase/area_table.h"
#include "msgbase/message_index.h"
#include "msgbase/open_area.h"
#include "platform/format.h"
#include "platform/keys.h"
#include "platform/ascii_case.h"
#include "reader/outside/dos_shell.h"
#include "reader/toolkit/help_pages.h"
#include "reader/toolkit/list_input.h"
#include "reader/toolkit/pick_list.h"
#include "reader/reading/list_paging.h"
#include "reader/reading/list_rows.h"
#include "reader/reading/new_mail.h"
#include "reader/reading/reading_texts.h"
#include "reader/reading/search_texts.h"
#include "reader/session/command.h"

namespace reader {
namespace {

namespace keys = platform::keys;

// The list's columns on a screen of `width` columns: at 80 the names take 20
// and the subject 30; a wider screen gives the names up to the longest name a
// header holds and the subject the rest.
struct ListColumns {
  int name = 20;
  int subject = 30;
};

ListColumns listColumns(int width) {
  constexpr int kNarrowName = 20;
  constexpr int kWidestName = int(msgbase::kNameMax) - 1;
  // Number, blank, two names with a blank after each, two blanks at the end.
  constexpr int kFixedColumns = 5 + 1 + 2 + 2;
  const int extra = extraColumns(width);
  ListColumns columns;
  columns.name = kNarrowName + std::min(extra / 4, kWidestName - kNarrowName);
  columns.subject = std::max(width - kFixedColumns - 2 * columns.name, 0);
  return columns;
}

// The buttons of the last row, from the right edge; the thread view and the
// search show on a screen with room for them.
const ListButton kButtons[] = {
    {&texts::kFindButton, '/'},
    {&texts::kTreeButton, 'T'},
    {&texts::kListDeleteButton, 'D'},
    {&texts::kListAbortButton, platform::keys::escape},
    {&texts::kListTextButton, platform::keys::enter},
    {&texts::kHelpButton, '?'},
};
constexpr size_t kAlwaysShown = 4;

std::span<const ListButton> buttonsOf(const ScreenContext& ctx) { return fittingButtons(ctx, kButtons, kAlwaysShown); }

// What a row shows of one message.
using ListEntry = msgbase::MessageSummary;

struct ListScreen {
  ListScreen(Session& s, msgbase::OpenArea&& open) : session(s), ctx(s.screen), messages(std::move(open)) {}

  Session& session;
  ScreenContext& ctx;
  int area = 0;
  int count = 0;
  int first = 0;  // the message on row 2, a multiple of the page length
  int row = 0;    // the highlight, 0 to page length - 1
  msgbase::OpenArea messages;
  std::optional<std::pair<int, int>> lastClick;  // (column, row)

  int rows() const { return ctx.console.screenLength(); }
  int width() const { return ctx.console.screenWidth(); }
  int pageLength() const { return std::max(rows() - 2, 1); }
  int highlighted() const { return first + row; }

  // The page that holds `message`, as the list opens on it.
  void showOnPage(int message) {
    first = message - message % pageLength();
    row = message % pageLength();
  }
};

// The status word from the index and the three names from the header; the
// text itself is not read.
ListEntry readEntry(ListScreen& list, int message) {
  return msgbase::valueOrExit(list.session.base, list.messages.summary(message));
}

void writeEntry(ListScreen& list, int message, const ListEntry& entry, bool highlighted) {
  ScreenContext& ctx = list.ctx;
  useRowColours(ctx, highlighted, entry.deleted(), list.session.addressedToUser(entry.toName));
  const ListColumns columns = listColumns(list.width());
  std::string text = platform::format("%5d ", message) + fitted(entry.fromName, size_t(columns.name)) + " " +
                     fitted(entry.toName, size_t(columns.name)) + " " + fitted(msgbase::shownSubject(entry.toName, entry.attributes, entry.subject), size_t(columns.subject)) +
                     "  ";
  text.resize(std::min<size_t>(text.size(), size_t(list.width())));
  writeGlyphs(ctx, 1, message - list.first + 2, text);
}

void drawButtons(ListScreen& list) {
  drawPagingButtons(list.ctx, list.first > 0, list.first + list.pageLength() < list.count);
}

void drawPage(ListScreen& list) {
  for (int row = 2; row <= list.rows() - 1; ++row) {
    const int message = list.first + row - 2;
    if (message < list.count) {
      writeEntry(list, message, readEntry(list, message), false);
    } else {
      useColours(list.ctx, ColourEntry::D, ColourEntry::A);
      writeBlanks(list.ctx, 1, row, list.width());
    }
  }
  drawButtons(list);
}

void drawScreen(ListScreen& list) {
  ScreenContext& ctx = list.ctx;
  cursorHidden(ctx);
  clearScreen(ctx);
  useColours(ctx, ColourEntry::R, ColourEntry::A);
  const int width = list.width();
  const ListColumns columns = listColumns(width);
  writeGlyphs(ctx, 1, 1,
              " msg# " + fitted("From", size_t(columns.name)) + " " + fitted("To", size_t(columns.name)) + " Subject");
  const std::string description = list.messages.record().description.str();
  const std::string areaLine = platform::format(" Area#%5d : %s", list.area, description.c_str());
  const int buttons = drawListButtons(ctx, buttonsOf(ctx));
  useColours(ctx, ColourEntry::R, ColourEntry::A);
  writeGlyphs(ctx, 1, list.rows(), fitted(areaLine, size_t(std::max(buttons - 2, 0))));
  drawPage(list);
}

// The list moves by line and by page with the viewer's commands, and its
// delete command toggles.
Command extendedKeyCode(uint8_t scan) {
  switch (scan) {
    case keys::scan::down: return Command::lineDown;
    case keys::scan::up: return Command::lineUp;
    case keys::scan::pageDown: return Command::pageDown;
    case keys::scan::pageUp: return Command::pageUp;
    case keys::scan::del: return Command::deleteMessage;
    case keys::scan::home: return Command::first;
    case keys::scan::end: return Command::last;
    case keys::scan::f1: return Command::help;
    default: return Command::none;
  }
}

// A click: the buttons of the last row and the paging column give their code;
// elsewhere a click moves the highlight to its row, and a second click on the
// same cell with the highlight still there opens the message. Nothing when
// the highlight only moved.
std::optional<Command> clickCode(ListScreen& list, const ListInput& click) {
  const std::pair<int, int> cell{click.column, click.row};
  const bool again = list.lastClick == cell;
  list.lastClick = cell;
  if (click.row >= list.rows()) {
    // Enter opens and Esc leaves: their codes are those commands.
    const std::optional<uint8_t> key = listKeyOf(list.ctx, buttonsOf(list.ctx), click);
    return key ? commandOf(*key) : Command::none;
  }
  if (click.column == list.width()) return click.row <= 3 ? Command::pageUp : Command::pageDown;
  const int target = std::min(std::max(click.row, 2) - 2, list.count - 1 - list.first);
  if (again && target == list.row) return Command::open;
  list.row = target;
  return std::nullopt;
}

std::optional<Command> inputCode(ListScreen& list, const ListInput& input) {
  switch (input.kind) {
    case ListInput::Kind::extendedKey: return extendedKeyCode(input.code);
    case ListInput::Kind::click: return clickCode(list, input);
    case ListInput::Kind::key: break;
  }
  // Enter opens and Esc leaves: their codes are those commands.
  return commandOf(platform::upperAscii(input.code));
}

// A move of the highlight by the paging rules the lists share.
void moveBy(ListScreen& list, PageMove (*move)(ListPage&, int count, int pageLength)) {
  ListPage page{list.first, list.row};
  const PageMove result = move(page, list.count, list.pageLength());
  list.first = page.first;
  list.row = page.row;
  if (result == PageMove::refused) beep(list.ctx);
  if (result == PageMove::turned) drawPage(list);
}

void moveDown(ListScreen& list) { moveBy(list, stepDown); }
void moveUp(ListScreen& list) { moveBy(list, stepUp); }
void pageDown(ListScreen& list) { moveBy(list, pageForward); }
void pageUp(ListScreen& list) { moveBy(list, pageBack); }
void toFirstMessage(ListScreen& list) { moveBy(list, toFirst); }
void toLastMessage(ListScreen& list) { moveBy(list, toLast); }

void toggleDeleted(ListScreen& list, const ListEntry& entry) {
  msgbase::Base& base = list.session.base;
  const int message = list.highlighted();
  // The marks count as a change of the area's files, so the list's handle
  // reads the new status from files opened anew.
  std::optional<msgbase::BaseLock> lock = holdAreaForChange(list.session, list.area);
  if (!lock) return drawScreen(list);
  if (entry.deleted())
    msgbase::markUndeleted(base, list.area, message, true);
  else
    msgbase::markDeleted(base, list.area, message, true);
  writeEntry(list, message, readEntry(list, message), false);
  if (message < list.count - 1) moveDown(list);
}

// Every message of the area read: the pointer and the highlight on the last.
void catchUp(ListScreen& list) {
  if (requirePointerUser(list.session) && catchUpArea(list.session)) list.showOnPage(list.count - 1);
  drawScreen(list);
}

void shellFromList(ListScreen& list) {
  clearScreen(list.ctx);
  dosShell(list.session, list.ctx.config.language);
  setUpScreen(list.ctx);
  list.showOnPage(list.highlighted());
  drawScreen(list);
}

}  // namespace

void messageList(Session& session) {
  ReaderState& state = session.state;
  ScreenContext& ctx = session.screen;
  const int area = state.currentArea;
  followCurrentArea(session);
  std::optional<msgbase::Result<msgbase::OpenArea>> open;
  if (state.messageCount > 0) open.emplace(msgbase::OpenArea::open(session.base, area));
  if (!open || !*open) {
    beep(ctx);
    return;
  }
  ListScreen list(session, std::move(*open).value());
  list.area = area;
  list.count = state.messageCount;
  (void)msgbase::valueOrExit(session.base, list.messages.openFiles());
  // Laid out anew on the highlighted message, also under a box shown over it.
  const auto drawOnHighlighted = [&list] {
    const int message = list.highlighted();
    list.showOnPage(message);
    drawScreen(list);
    writeEntry(list, message, readEntry(list, message), true);
  };
  SizeWatch watch(list.ctx, drawOnHighlighted);
  list.showOnPage(std::clamp<int>(state.currentMessage, 0, list.count - 1));
  drawScreen(list);

  for (bool done = false; !done;) {
    const int message = list.highlighted();
    const ListEntry entry = readEntry(list, message);
    writeEntry(list, message, entry, true);
    showMouse(list.ctx);
    if (!waitForKeyOrPress(list.ctx, false, &watch)) {
      hideMouse(list.ctx);
      drawOnHighlighted();
      continue;
    }
    writeEntry(list, message, entry, false);
    drawButtons(list);
    hideMouse(list.ctx);

    const std::optional<Command> command = inputCode(list, takeListInput(list.ctx));
    if (!command) continue;  // the highlight moved
    switch (*command) {
      case Command::lineDown: moveDown(list); break;
      case Command::lineUp: moveUp(list); break;
      case Command::pageDown: pageDown(list); break;
      case Command::pageUp: pageUp(list); break;
      case Command::first: toFirstMessage(list); break;
      case Command::last: toLastMessage(list); break;
      case Command::deleteMessage: toggleDeleted(list, entry); break;
      case Command::open:
        state.currentMessage = int16_t(list.highlighted());
        done = true;
        break;
      case Command::leave: done = true; break;
      case Command::help: helpMessageList(list.ctx); break;
      case Command::shell: shellFromList(list); break;
      case Command::catchUp: catchUp(list); break;
      // The same list as discussions, and the search: the main loop opens them.
      case Command::messageList:
        state.currentMessage = int16_t(list.highlighted());
        state.threadView = true;
        state.followUp = Command::messageList;
        done = true;
        break;
      case Command::search:
        state.followUp = Command::search;
        done = true;
        break;
      case Command::stop:
        state.quitRequested = true;
        done = true;
        break;
      default: beep(list.ctx); break;
    }
  }
  clearScreen(list.ctx);
}

}  // namespace reader
