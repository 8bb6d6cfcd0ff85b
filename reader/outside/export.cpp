#include "reader/outside/export.h"


#include "msgbase/area_table.h"
#include "msgbase/log.h"
#include "msgbase/message_fetch.h"
#include "platform/format.h"
#include "platform/locale_charset.h"
#include "reader/session/flag_words.h"

namespace reader {
namespace {

constexpr char kKludge = '\x01';
constexpr char kSoftReturn = char(0x8D);

void replaceFirst(std::string& text, std::string_view from, std::string_view to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

void replaceEvery(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on after the inserted text, so a replacement is never searched again. `from`
  // must not be empty, or the loop would find a match at every step.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The text without its kludge lines: each from its 0x01 up to and including
// the CR, soft CR or LF that ends it.
std::string withoutKludges(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  // The inner loop stops on the line end and the ++i here steps over it, so the line end goes too.
  // A kludge line without one runs to the end of the text.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kKludge) {
      kept.push_back(text[i]);
      continue;
    }
    while (i < text.size() && text[i] != '\r' && text[i] != kSoftReturn && text[i] != '\n') ++i;
  }
  return kept;
}

std::string addressLine(std::string_view label, const std::string& name, const msgbase::NetAddress& a) {
  return std::string(label) + name + " (" + msgbase::formatAddress(a) + ")\n";
}

}  // namespace

std::string exportBody(std::string_view text, uint8_t options, bool forwardMark) {
  std::string body(text);
  if (forwardMark) {
    replaceFirst(body, "--- ", "-+- ");
    replaceFirst(body, " * Origin", " * Orixin");
    replaceEvery(body, "SEEN-BY: ", "$EEN-BY: ");
    // This must come before the loop below, which turns the 0x01 searched for here into "@".
    replaceEvery(body, "\x01PATH: ", "\x01P#TH: ");
  } else if (!(options & kExportKludges)) {
    body = withoutKludges(body);
  }
  // Without a forward the mark is 0x01 itself, so kludge lines that were kept stay unchanged.
  const char mark = forwardMark ? '@' : kKludge;
  for (char& c : body) {
    if (c == '\r' || c == kSoftReturn)
      c = '\n';
    else if (c == kKludge)
      c = mark;
  }
  return body;
}

void exportMessage(Session& session, platform::File& out, bool forwardMark) {
  msgbase::Base& base = session.base;
  const int area = session.state.currentArea;
  const uint8_t options = session.config.exportOptions;
  msgbase::FetchedMessage message;
  std::string text;
  msgbase::whileMemoryLasts(base, [&] {
    message = msgbase::fetchMessage(base, area, session.state.currentMessage);
    text.reserve(message.text.size() + 1024);
  });
  const msgbase::AreaRecord record = msgbase::areaRecord(base, area);

  if (options & kExportSeparator) text += "\n" + std::string(79, '-') + "\n\n";
  text += "Area:" + record.description.str() + " (" + record.tag.str() + ")\n";
  text += addressLine("From:", message.fromName, message.fromAddress.address);
  text += addressLine("To  :", message.toName, message.toAddress.address);
  text += "Subj:" + message.subject + "\n";
  text += "Date:" + message.date + "\n";
  if (options & kExportStatus) {
    std::vector<std::string_view> words = messageFlagWords(message.attributes, message.status);
    if (!words.empty()) {
      text += "Stat:";
      for (std::string_view word : words) text += word;
      text += "\n";
    }
  }
  text += exportBody(message.text, options, forwardMark);
  text += "\n\n";
  // A forward's block goes into a body, which stays in the base's code page;
  // any other file is for the user's programs.
  if (!forwardMark) text = platform::toUserText(text, platform::localeCharset());
  out.write(text.data(), text.size());
}

}  // namespace reader
