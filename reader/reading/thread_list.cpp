/*
 * Draws the current area's messages as indented discussions and turns the key that ends the list
 * into changes of the session state. threadList gets the tree order from threadOrder, which keeps
 * the last one in session.state.threads, then opens the area and runs a ThreadScreen on its own
 * copy of that order. Rows are indexes into the order, so a message number is looked up through
 * it. The outcome leaves through currentMessage, threadView, followUp and quitRequested; nothing
 * is returned.
 */
#include "reader/reading/thread_list.h"

#include <algorithm>

#include "msgbase/shown_subject.h"
#include "msgbase/area_table.h"
#include "msgbase/log.h"
#include "msgbase/open_area.h"
#include "msgbase/threads.h"
#include "platform/format.h"
#include "platform/keys.h"
#include "reader/reading/list_rows.h"
#include "reader/reading/reading_texts.h"
#include "reader/reading/row_list.h"
#include "reader/reading/search_texts.h"
#include "reader/toolkit/help_pages.h"

namespace reader {
namespace {

namespace keys = platform::keys;

constexpr size_t kSenderColumns = 20;
// Two columns a level, so deep discussions keep some of their subjects.
constexpr int kIndentPerLevel = 2;
// Depth 6 reaches this limit; deeper answers are drawn at the same place.
constexpr int kDeepestIndent = 12;
constexpr std::string_view kAnswerMark = "\xC0\xC4";  // the corner of a tree

// The search shows on a screen with room for it.
const ListButton kButtons[] = {
    {&texts::kFindButton, '/'},
    {&texts::kPlainListButton, 'T'},
    {&texts::kListAbortButton, keys::escape},
    {&texts::kListTextButton, keys::enter},
    {&texts::kHelpButton, '?'},
};
// Counted from the end of kButtons: on 80 columns the first one, the search, is left out and the
// other four stay. The / key works without its button.
constexpr size_t kAlwaysShown = 4;

std::span<const ListButton> buttonsOf(const ScreenContext& ctx) { return fittingButtons(ctx, kButtons, kAlwaysShown); }

class ThreadScreen {
 public:
  ThreadScreen(Session& session, msgbase::OpenArea area, std::vector<msgbase::ThreadRow> order)
      : session_(session), ctx_(session.screen), area_(std::move(area)), order_(std::move(order)) {}

  void run() {
    ReaderState& state = session_.state;
    // The first row is the start when the current message is not in the order.
    int start = 0;
    for (size_t i = 0; i < order_.size(); ++i)
      if (order_[i].message == state.currentMessage) start = int(i);
    RowList list;
    list.count = int(order_.size());
    list.drawFrame = [this] { drawFrame(); };
    list.drawEntry = [this](int entry, int row, bool highlighted) { drawEntry(entry, row, highlighted); };
    runRowList(ctx_, list, start, [this](const ListInput& input, int entry) { return act(input, entry); });
    clearScreen(ctx_);
  }

 private:
  RowAction act(const ListInput& input, int entry) {
    ReaderState& state = session_.state;
    const uint8_t key = listKeyOf(ctx_, buttonsOf(ctx_), input).value_or(0);
    // Read before the key is known, so entry must be a row of the order even for Esc.
    const int16_t message = order_[size_t(entry)].message;
    switch (key) {
      case keys::enter: state.currentMessage = message; return {0};
      case keys::escape: return {0};
      case 'T':
        // Unlike / and Esc, T takes the highlight along as the current message.
        state.currentMessage = message;
        state.threadView = false;
        state.followUp = Command::messageList;
        return {0};
      case '/': state.followUp = Command::search; return {0};
      case 'S': state.quitRequested = true; return {0};
      case '?': helpMessageList(ctx_); return {};
      default: return {std::nullopt, false, true};
    }
  }

  void drawFrame() {
    const int rows = ctx_.console.screenLength();
    useColours(ctx_, ColourEntry::R, ColourEntry::A);
    writeGlyphs(ctx_, 1, 1, pick(ctx_, texts::kThreadTitles));
    const int buttons = drawListButtons(ctx_, buttonsOf(ctx_));
    const std::string description = area_.record().description.str();
    useColours(ctx_, ColourEntry::R, ColourEntry::A);
    writeGlyphs(ctx_, 1, rows,
                fitted(platform::format(" Area#%5d : %s", area_.number(), description.c_str()),
                       size_t(std::max(buttons - 2, 0))));
  }

  void drawEntry(int entry, int row, bool highlighted) {
    const msgbase::ThreadRow& at = order_[size_t(entry)];
    // Stays empty when the message cannot be read; the row then shows its number and tree mark
    // with no names.
    msgbase::MessageSummary summary;
    if (auto read = area_.summary(at.message)) summary = std::move(*read);
    useRowColours(ctx_, highlighted, summary.deleted(), session_.addressedToUser(summary.toName));
    std::string tree;
    if (at.depth > 0) {
      // The mark fills the last two columns of the indent, so the blanks are one level less: depth
      // 1 has none, depth 2 has 2, depth 7 has 12 - 2 = 10. Depth 0 is kept out, as it would make
      // the count negative.
      tree.assign(size_t(std::min(at.depth * kIndentPerLevel, kDeepestIndent) - kIndentPerLevel), ' ');
      tree += kAnswerMark;
    }
    const int width = ctx_.console.screenWidth();
    const size_t used = 6 + kSenderColumns + 1;
    const size_t subject = size_t(std::max(width - 1 - int(used), 0));
    std::string text = platform::format("%5d ", at.message) + fitted(summary.fromName, kSenderColumns) + " " +
                       fitted(tree + msgbase::shownSubject(summary.toName, summary.attributes, summary.subject), subject);
    text.resize(std::min<size_t>(text.size(), size_t(std::max(width - 1, 0))));
    writeGlyphs(ctx_, 1, row, text);
  }

  Session& session_;
  ScreenContext& ctx_;
  msgbase::OpenArea area_;
  std::vector<msgbase::ThreadRow> order_;
};

// The area's discussions: those kept from the last view of the same area while
// its files are as they were, else read anew.
const std::vector<msgbase::ThreadRow>& threadOrder(Session& session, int area) {
  msgbase::Base& base = session.base;
  ThreadMemory& memory = session.state.threads;
  // The stamps are taken before the links are read: a change to the files during the reading
  // leaves an older stamp here, and the next view reads again.
  const std::optional<platform::FileStamp> index = platform::fileStamp(msgbase::indexFileName(base, area));
  const std::optional<platform::FileStamp> text = platform::fileStamp(msgbase::textFileName(base, area));
  if (memory.area == area && memory.indexStamp == index && memory.textStamp == text) return memory.order;
  msgbase::Result<std::vector<msgbase::ThreadLinks>> links = msgbase::readThreadLinks(base, area);
  if (!links) msgbase::fatalError(base, links.refusal().text);
  // Area, stamps and order are replaced together, so a kept order is not matched with another
  // area's stamps.
  memory = {area, index, text, msgbase::threadOrder(*links)};
  return memory.order;
}

}  // namespace

void threadList(Session& session) {
  ReaderState& state = session.state;
  msgbase::Base& base = session.base;
  if (state.messageCount <= 0 || !msgbase::areaExists(base, state.currentArea)) return beep(session.screen);
  // The reference leads into session.state.threads; ThreadScreen takes its order by value and so
  // works on a copy.
  const std::vector<msgbase::ThreadRow>& order = threadOrder(session, state.currentArea);
  msgbase::Result<msgbase::OpenArea> area = msgbase::OpenArea::open(base, state.currentArea);
  if (!area) msgbase::fatalError(base, area.refusal().text);
  ThreadScreen(session, std::move(*area), order).run();
}

}  // namespace reader
