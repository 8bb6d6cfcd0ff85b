/*
 * Each command builds a body in the file kMessageTextFile and a header in a ComposedMessage, then
 * hands the header to runForm, whose result is the area stored in or -1. What is written, quoted
 * or changed comes from the session's currentArea and currentMessage, so both must still name the
 * message read while a command runs. The text file has to be complete and closed before the editor
 * or the form starts. A step that fails or is cancelled returns -1 before the form. composeMessage
 * picks the command and, after a posted forward, settles what becomes of the original.
 */
#include "reader/compose/compose_commands.h"

#include "reader/session/busy_base.h"
#include "msgbase/area_address.h"
#include "msgbase/area_table.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "platform/format.h"
#include "reader/compose/compose_texts.h"
#include "reader/compose/header_form.h"
#include "reader/compose/message_text_file.h"
#include "reader/compose/quote_templates.h"
#include "reader/compose/recipient_lookup.h"
#include "reader/compose/reply_text.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

constexpr const char* kForwardSubject = "* Message forwarded";

// A user of the node configuration; user 0, the station's owner, for a number
// that names none.
std::string userNameOf(const Session& session, int user) {
  // Checked while the number is still signed: cast to size_t, -1 would become a huge index far
  // past the table.
  if (user < 0 || user >= msgbase::kUserCount) user = 0;
  return session.base.node.users[size_t(user)].str();
}

std::string senderName(const Session& session) { return userNameOf(session, session.state.currentUser); }

bool currentAreaIsNetmail(Session& session) {
  return msgbase::areaRecord(session.base, session.state.currentArea).isNetmail();
}

// Outside netmail a message starts with no flags. kAttrLocal is not added here, although stored
// echomail carries it.
uint16_t startingAttributes(Session& session) {
  return currentAreaIsNetmail(session) ? session.config.defaultNetmailFlags : 0;
}

// A message from the current user in the current area, with the flags that
// start every message there.
ComposedMessage messageInCurrentArea(Session& session, const std::string& recipient, const std::string& subject,
                                     const msgbase::NetAddress& destination, const std::string& internetAddress) {
  // The answered message and `changing` keep their defaults here; replyMessage and changeMessage
  // set them on the result before running the form.
  ComposedMessage message;
  message.area = session.state.currentArea;
  message.sender = senderName(session);
  message.recipient = recipient;
  message.subject = subject;
  message.attributes = startingAttributes(session);
  message.destination = destination;
  message.internetAddress = internetAddress;
  return message;
}

// The text file could not be written: nothing to edit or post.
void tellTextFileFailure(ScreenContext& ctx) {
  const std::string_view text = pick(ctx, texts::kTextFileFailed);
  noticeAndWait(ctx, text, int(text.size()));
}

// The form, then the count of the current area when a new message went there.
int runForm(Session& session, const Screens& screens, ComposedMessage& message) {
  // The area comes back from the form rather than from `state`, because a forward chooses it there
  // and may go elsewhere.
  const int area = headerForm(session, screens, message);
  // Done before the result is looked at, so that an abandoned form gets it too.
  setUpMouseAgain(session.screen);
  ReaderState& state = session.state;
  // A change replaces a message and adds none. A forward from area 1 to area 0 leaves the count of
  // area 1 alone, while one back into area 1 takes it from 1 to 2. At 32767 the count stays there
  // instead of overflowing.
  if (area >= 0 && area == state.currentArea && !message.changing && state.messageCount < INT16_MAX)
    ++state.messageCount;
  return area;
}

// An input line at the cursor, starting empty.
bool typeAtCursor(ScreenContext& ctx, int maxLength, std::string& text, CaseMode mode, bool aliasAllowed) {
  // The prompt must already be written, for the field begins where it left the cursor. False means
  // that the user gave up the line, and the callers then drop the whole message.
  platform::Console& console = ctx.console;
  return editLine(ctx, console.whereX(), console.whereY(), maxLength, text, mode, aliasAllowed) == 0;
}

// Both patterns are expanded with the answered message's values before the text is quoted: for a
// sender Luca Bianchi a quote string "%2>>" becomes "Luca>>".
std::string replyBody(Session& session, const msgbase::FetchedMessage& replied) {
  const ReaderConfig& config = session.config;
  const std::vector<PersonalQuote> quotes = readPersonalQuotes(session.configFile);
  const QuoteTemplates templates = chooseQuoteTemplates(config, quotes, replied.fromName, session.state.currentArea);
  const TemplateValues values = replyTemplateValues(replied);
  const std::string quoteString = expandCut(templates.quoteString, values, kMaxQuoteString);
  const std::string preamble = expandCut(templates.preamble, values, kMaxPreamble);
  ReplyTextOptions options;
  // The flag is a negative one: with kNoReplyKludge set the mask leaves a value other than 0, and
  // the REPLY line is left out.
  options.replyLine = (session.base.node.removeFlags & msgbase::kNoReplyKludge) == 0;
  options.quoteKludges = config.quoteKludges != 0;
  // With style 0 the body gets no "### Vellumor" line.
  options.closingLine = config.tearlineStyle != 0;
  std::string body;
  writeReplyText(replied.text, quoteString, preamble, options, body);
  return body;
}

// Waits for a key or a click, then sets the D colours again so that those of the prompt do not
// stay in force.
void warnSent(ScreenContext& ctx) {
  clearScreen(ctx);
  ctx.console.write(pick(ctx, texts::kSentWarning));
  useColours(ctx, ColourEntry::T, ColourEntry::A);
  ctx.console.write(pick(ctx, texts::kSentPressAnyKey));
  waitKeyOrClick(ctx);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

}  // namespace

int newMessage(Session& session, const Screens& screens) {
  ScreenContext& ctx = session.screen;
  clearScreen(ctx);
  ComposedMessage message;
  message.area = session.state.currentArea;
  ctx.console.write(pick(ctx, texts::kMessageTo));
  if (!typeAtCursor(ctx, kMaxNameLength, message.recipient, CaseMode::wordCapitals, true)) return -1;
  // Only netmail needs an address. The lookup fills it into `message`, and giving up there ends
  // the command like Esc at a prompt.
  if (currentAreaIsNetmail(session) && !lookUpRecipientAddress(session, AddressPrompt::line, message)) return -1;
  ctx.console.write(pick(ctx, texts::kSubjectLine));
  if (!typeAtCursor(ctx, kMaxSubjectPrompt, message.subject, CaseMode::asTyped, false)) return -1;

  const std::string pattern = session.config.newMessageTemplate.str();
  if (pattern.empty()) {
    // Text left by an earlier message would otherwise turn up in the editor as the start of this
    // one.
    platform::removeFile(kMessageTextFile);
  } else {
    // The template can name the recipient and the subject, so it is expanded only once both are
    // typed: "Hello %1,%9%9" gives the greeting with the name and two line ends.
    const TemplateValues values = newMessageTemplateValues(message.recipient, message.subject,
                                                           userNameOf(session, session.config.initialUser));
    if (!writeMessageTextFile(expandCut(pattern, values, kMaxNewMessageTemplate))) {
      tellTextFileFailure(ctx);
      return -1;
    }
  }
  if (!editMessageBody(session, screens, message.recipient)) return -1;
  // `message` only gathered the answers; the sender and the area's starting flags come in here.
  ComposedMessage typed = messageInCurrentArea(session, message.recipient, message.subject, message.destination,
                                               message.internetAddress);
  return runForm(session, screens, typed);
}

int replyMessage(Session& session, const Screens& screens) {
  ScreenContext& ctx = session.screen;
  const ReaderState& state = session.state;
  clearScreen(ctx);
  msgbase::FetchedMessage replied = msgbase::fetchMessage(session.base, state.currentArea, state.currentMessage);
  if (!writeMessageTextFile(replyBody(session, replied))) {
    tellTextFileFailure(ctx);
    return -1;
  }
  if (!editMessageBody(session, screens, replied.fromName)) return -1;
  ComposedMessage message = messageInCurrentArea(session, replied.fromName, replied.subject,
                                                 replied.fromAddress.address, replied.fromGateway);
  // These fields make the message a reply, which gets linked with the one it answers. They must be
  // set before runForm, since the form does the storing.
  message.answeredArea = state.currentArea;
  message.answered = state.currentMessage;
  message.answeredIdentity = msgbase::identityOf(session.base, state.currentArea, state.currentMessage);
  return runForm(session, screens, message);
}

int forwardMessage(Session& session, const Screens& screens) {
  {
    // The block ends the file's life before the form, which needs the finished text. The result of
    // close counts as well, because buffered data may fail to reach the disk only then.
    platform::File file = platform::File::open(kMessageTextFile, platform::FileMode::create);
    if (file) screens.exportMessage(session, file, true);
    const std::string mark =
        platform::format("### Forwarded by Vellumor v%d.%02d\n", kReaderVersionMajor, kReaderVersionMinor);
    if (!file || !file.write(mark.data(), mark.size()) || !file.close()) {
      tellTextFileFailure(session.screen);
      return -1;
    }
  }
  // Not built by messageInCurrentArea: the starting flags depend on the area, which is still to be
  // chosen.
  ComposedMessage message;
  message.area = -1;  // asked first
  message.sender = senderName(session);
  message.subject = kForwardSubject;
  message.destination = msgbase::areaAka(session.base, session.state.currentArea).address;
  return runForm(session, screens, message);
}

int changeMessage(Session& session, const Screens& screens) {
  ScreenContext& ctx = session.screen;
  const ReaderState& state = session.state;
  clearScreen(ctx);
  const msgbase::FetchedMessage changed = msgbase::fetchMessage(session.base, state.currentArea, state.currentMessage);
  if (changed.attributes & msgbase::kAttrSent) warnSent(ctx);
  if (!writeMessageTextFile(textForChange(changed.text))) {
    tellTextFileFailure(ctx);
    return -1;
  }
  // Sender and flags are set afresh, not taken from the old message, so a message marked Sent or
  // Crash loses those marks.
  ComposedMessage message =
      messageInCurrentArea(session, changed.toName, changed.subject, changed.toAddress.address, changed.toGateway);
  // Also keeps runForm from counting the message a second time.
  message.changing = true;
  return runForm(session, screens, message);
}

void composeMessage(Session& session, const Screens& screens, ComposeKind kind) {
  ReaderState& state = session.state;
  // Only a new message can be written in an empty area.
  if (kind != ComposeKind::newMessage && state.messageCount <= 0) return beep(session.screen);
  switch (kind) {
    case ComposeKind::newMessage: newMessage(session, screens); break;
    case ComposeKind::reply: replyMessage(session, screens); break;
    case ComposeKind::change: changeMessage(session, screens); break;
    case ComposeKind::forward: {
      // Nothing posted, so the original must stay and the question is not asked.
      if (forwardMessage(session, screens) < 0) break;
      ScreenContext& ctx = session.screen;
      // Yes is the default: a bare Enter keeps the original.
      const bool keep = askYesNo(ctx, pick(ctx, texts::kLeaveOriginal), true);
      useColours(ctx, ColourEntry::D, ColourEntry::A);
      if (keep) break;
      // The lock lives until the end of this statement and so covers the marking. If it is not
      // obtained, the original simply stays undeleted.
      if (std::optional<msgbase::BaseLock> lock = holdAreaForChange(session, state.currentArea))
        msgbase::markDeleted(session.base, state.currentArea, state.currentMessage, true);
      break;
    }
  }
}

}  // namespace reader
