#include "reader/reading/viewer.h"

#include <memory>
#include <optional>

#include "reader/session/busy_base.h"
#include "msgbase/area_table.h"
#include "msgbase/attached_files.h"
#include "msgbase/log.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "platform/keys.h"
#include "reader/outside/external_viewer.h"
#include "reader/reading/node_info.h"
#include "reader/toolkit/backdrop.h"
#include "reader/toolkit/help_pages.h"
#include "reader/toolkit/screen_size.h"
#include "reader/reading/node_info.h"
#include "reader/reading/viewer_commands.h"
#include "reader/reading/viewer_screen.h"

namespace reader {
namespace {

constexpr uint8_t kAlwaysExternalViewer = 2;

// A reply link that leads to a message of the area; 0 for none. The mail
// processor purges and renumbers areas, so a stored link may point past the
// last message: that counts as no link.
int linkInArea(int16_t link, int messageCount) { return link > 0 && link < messageCount ? link : 0; }

// A stored link that leads nowhere: following it is refused here, so that the
// main loop never goes to a message that does not exist.
bool deadLink(int16_t link, int messageCount) { return link != 0 && linkInArea(link, messageCount) == 0; }

// A netmail attach written here and not sent yet names the file that keeps it
// back, as the export does.
std::string waitingAttachProblem(const msgbase::Base& base, const ViewerPage& page) {
  const msgbase::FetchedMessage& m = page.message;
  const bool waiting = page.netmail && (m.attributes & msgbase::kAttrFileAttached) &&
                       (m.attributes & msgbase::kAttrLocal) && !(m.attributes & msgbase::kAttrSent) &&
                       !(m.status & (msgbase::kStatusSent | msgbase::kStatusDeleted));
  if (!waiting) return "";
  return msgbase::attachProblem(msgbase::attachedFiles(base, m.subject)).value_or("");
}

// Reads the message and splits its text, in place: the line table points into
// the page's own copy of the text.
void openPage(Session& session, ViewerPage& page, int area, int message) {
  msgbase::Base& base = session.base;
  msgbase::requireArea(base, area);
  const msgbase::AreaRecord record = msgbase::areaRecord(base, area);
  page.area = area;
  page.areaDescription = record.description.str();
  page.netmail = record.isNetmail();
  page.messageNumber = message;
  page.messageCount = session.state.messageCount;
  if (page.messageCount <= 0) return;
  msgbase::whileMemoryLasts(base, [&] {
    page.message = msgbase::fetchMessage(base, area, message);
    page.lines = buildLineTable(page.message.text, session.console().screenWidth(),
                                session.config.showKludges != 0);
  });
  page.hasMessage = true;
  session.state.currentIndex = msgbase::readIndexRecord(base, area, message);
  page.toUser = session.addressedToUser(page.message.toName);
  page.replyTo = linkInArea(page.message.replyTo, page.messageCount);
  page.nextReply = linkInArea(page.message.nextReply, page.messageCount);
  page.attachProblem = waitingAttachProblem(base, page);
}

// Made shared: the screen below the main loop's prompts and questions (the
// go-to prompt, the export name, the question at the end of the area) is the
// viewer, which its backdrop registration keeps after run() returned.
class Viewer : public std::enable_shared_from_this<Viewer> {
 public:
  Viewer(Session& session, int area, int message) : session_(session), ctx_(session.screen), watch_(ctx_) {
    openPage(session, page_, area, message);
  }

  Command run() {
    drawInFull();
    for (;;) {
      const Command code = waitForCommand();
      if (!page_.hasMessage && viewerCodeNeedsMessage(code)) {
        beep(ctx_);
        continue;
      }
      if (std::optional<Command> result = act(code)) return *result;
    }
  }

 private:
  int rows() const { return ctx_.console.screenLength(); }
  int width() const { return ctx_.console.screenWidth(); }

  bool alwaysExternal() const { return session_.config.viewerUse == kAlwaysExternalViewer && page_.hasMessage; }

  // With the external viewer always in use, it shows the message in place of
  // the header and the text, and nothing here knows where its end is: the
  // viewer counts as at the end, so Enter goes on to the next message.
  void drawInFull() {
    if (alwaysExternal()) {
      externalViewer(session_);
      page_.atEnd = true;
      drawViewerButtons(ctx_, page_);
    } else {
      drawViewerScreen(ctx_, page_);
    }
    keepAsBackdrop();  // the notice of a busy base may come over it at once
    markReceivedWhenShown();
  }

  // The viewer as the screen under the modals over it, here and in the main
  // loop after run() returned.
  void keepAsBackdrop() {
    if (!backdropRegisteredBy(ctx_, this))
      registerBackdrop(ctx_, this, [self = shared_from_this()] { self->followNewSize(); });
  }

  // The screen changed size: the text is split again for the new width, the
  // view stays on the text line it showed at the top, and the screen is drawn
  // anew. An external viewer always in use is not run again for it.
  void followNewSize() {
    if (page_.hasMessage) {
      const bool inText = page_.p > 0 && size_t(page_.p) < page_.lines.size();
      const std::string& text = page_.message.text;
      const char* top = !inText ? nullptr
                        : page_.lines.isEndMarker(size_t(page_.p)) ? text.data() + text.size()
                                                                   : page_.lines.lines[size_t(page_.p)].data();
      page_.lines = buildLineTable(page_.message.text, width(), session_.config.showKludges != 0);
      if (top != nullptr) page_.p = int(lineHolding(page_.lines, top));
    }
    if (alwaysExternal()) {
      page_.atEnd = true;
      drawViewerButtons(ctx_, page_);
    } else {
      drawViewerScreen(ctx_, page_);
    }
  }

  // A message to the user is received once its full header has been on screen.
  void markReceivedWhenShown() {
    if (markedReceived_ || !page_.hasMessage || page_.p != kFullHeader || !page_.toUser || page_.deleted() ||
        (page_.message.status & msgbase::kStatusReceived))
      return;
    markedReceived_ = true;  // asked once per showing, even when the area is busy
    std::optional<msgbase::BaseLock> lock = holdAreaForChange(session_, page_.area);
    if (!lock) return;
    msgbase::markReceived(session_.base, page_.area, page_.messageNumber, true);
    session_.state.currentIndex.status |= msgbase::kStatusReceived;
  }

  Command waitForCommand() {
    platform::Console& console = ctx_.console;
    cursorHidden(ctx_);
    useColours(ctx_, ColourEntry::D, ColourEntry::A);
    showMouse(ctx_);
    Command code;
    for (;;) {
      keepAsBackdrop();
      if (watch_.changed()) {
        hideMouse(ctx_);
        followNewSize();
        useColours(ctx_, ColourEntry::D, ColourEntry::A);
        showMouse(ctx_);
      }
      if (console.keyWaiting()) {
        const int key = console.readKey();
        code = key == 0 ? viewerExtendedKeyCode(uint8_t(console.readKey())) : viewerKeyCode(uint8_t(key), page_.atEnd);
        break;
      }
      if (mouseButtonDown(ctx_, platform::mouse_buttons::left | platform::mouse_buttons::right)) {
        // Where the pointer was in that same poll: asking the driver again
        // could already see the button come up, or the next press.
        const int column = ctx_.mouse.cx / 8 + 1;
        const int row = ctx_.mouse.dx / 8 + 1;
        // Holding a line-scroll button repeats; every other click acts once released.
        if (!inViewerScrollStrip(column, row, width(), rows())) waitButtonsUp(ctx_, true);
        code = viewerClickCode(column, row, width(), rows());
        break;
      }
      showClock(ctx_);
    }
    hideMouse(ctx_);
    return code;
  }

  void lineDown() {
    if (page_.atEnd || page_.p >= int(page_.lines.endMarker())) return beep(ctx_);
    ++page_.p;
    if (page_.p <= 0)
      drawInFull();
    else
      scrollViewerDown(ctx_, page_);
  }

  void lineUp() {
    if (page_.p == kFullHeader) return beep(ctx_);
    --page_.p;
    if (page_.p <= 0)
      drawInFull();
    else
      scrollViewerUp(ctx_, page_);
  }

  void pageDown() {
    if (page_.atEnd) return beep(ctx_);
    page_.p += rows() - 2;
    drawInFull();
  }

  void pageUp() {
    if (page_.p < 0) return beep(ctx_);
    page_.p -= rows() - 2;
    if (page_.p < 0) page_.p = kFullHeader;
    drawInFull();
  }

  // The command for the main loop, or nothing while the viewer keeps waiting.
  std::optional<Command> act(Command code) {
    const msgbase::FetchedMessage& m = page_.message;
    msgbase::Base& base = session_.base;
    switch (code) {
      case Command::lineDown: lineDown(); return {};
      case Command::lineUp: lineUp(); return {};
      case Command::pageDown: pageDown(); return {};
      case Command::pageUp: pageUp(); return {};
      case Command::externalView:
        if (!page_.hasMessage) break;
        // Each full draw runs it already when it is always in use.
        if (!alwaysExternal()) externalViewer(session_);
        drawInFull();
        return {};
      case Command::nodeInfo:
        if (!page_.hasMessage) break;
        showNodeInfo(session_, m.fromAddress.address);
        drawInFull();
        return {};
      case Command::help:
        helpViewer(ctx_);
        drawInFull();
        return {};
      case Command::deleteMessage:
        if (!page_.deleted()) return code;
        if (std::optional<msgbase::BaseLock> lock = holdAreaForChange(session_, page_.area))
          msgbase::markUndeleted(base, page_.area, page_.messageNumber, true);
        return Command::none;
      case Command::lock:
        if (!page_.locked()) return code;
        if (std::optional<msgbase::BaseLock> lock = holdAreaForChange(session_, page_.area))
          msgbase::unlockMessage(base, page_.area, page_.messageNumber, true);
        return Command::none;
      case Command::nextReply:
        if (deadLink(m.nextReply, page_.messageCount)) break;
        return code;
      case Command::replyTo:
        if (deadLink(m.replyTo, page_.messageCount)) break;
        return code;
      // Handed to the main loop as they come.
      case Command::lastRead:
      case Command::next:
      case Command::previous:
      case Command::first:
      case Command::last:
      case Command::goTo:
      case Command::changeArea:
      case Command::personalMail:
      case Command::nextNewArea:
      case Command::catchUp:
      case Command::messageList:
      case Command::search:
      case Command::reply:
      case Command::newMessage:
      case Command::forward:
      case Command::change:
      case Command::exportMessage:
      case Command::toggleKludges:
      case Command::shell:
      case Command::setup:
      case Command::stop: return code;
      case Command::none:
      case Command::open:
      case Command::leave: break;
    }
    beep(ctx_);
    return {};
  }

  Session& session_;
  ScreenContext& ctx_;
  SizeWatch watch_;
  ViewerPage page_;
  bool markedReceived_ = false;
};

}  // namespace

Command viewMessage(Session& session, int area, int message) {
  return std::make_shared<Viewer>(session, area, message)->run();
}

}  // namespace reader
