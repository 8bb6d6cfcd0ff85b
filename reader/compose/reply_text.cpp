#include "reader/compose/reply_text.h"

#include "msgbase/control_lines.h"
#include "platform/format.h"
#include "reader/session/session.h"

namespace reader {
namespace {

constexpr char kKludge = '\x01';
constexpr int kQuotedLineWidth = 72;

// One line of the text to quote, from `at`: where its text ends and where the
// next line starts.
struct QuotedLine {
  size_t end;
  size_t next;
};

QuotedLine nextLine(std::string_view text, size_t at, size_t width) {
  size_t pos = at;
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') {
    if (width != 0 && pos - at == width) {
      // Full: break at the last blank after the line's first character, up to
      // and including the one that did not fit; without one, at the width.
      for (size_t blank = pos; blank > at; --blank)
        if (text[blank] == ' ') return {blank, blank + 1};
      return {pos, pos};
    }
    ++pos;
  }
  size_t next = pos;
  if (next < text.size()) {
    const bool cr = text[next] == '\r';
    ++next;
    if (cr && next < text.size() && text[next] == '\n') ++next;
  }
  return {pos, next};
}

}  // namespace

void writeReplyText(std::string_view text, std::string_view quoteString, std::string_view preamble,
                    const ReplyTextOptions& options, std::string& out) {
  if (options.replyLine) {
    if (std::optional<std::string_view> value = msgbase::firstMsgidValue(text)) {
      out += "\x01REPLY: ";
      out += *value;
      out += "\r\n";
    }
  }
  out += preamble;
  out += "\r\n";

  const size_t q = quoteString.size();
  const size_t width = q < size_t(kQuotedLineWidth) ? size_t(kQuotedLineWidth) - q : 0;
  size_t at = 0;
  while (at < text.size()) {
    const QuotedLine line = nextLine(text, at, width);
    std::string_view body = text.substr(at, line.end - at);
    at = line.next;
    const bool kludge = !body.empty() && body[0] == kKludge;
    if (body.empty() || (kludge && !options.quoteKludges)) {
      out += "\r\n";
      continue;
    }
    out += quoteString;
    out += ' ';
    if (kludge) {
      out += '@';
      body.remove_prefix(1);
    }
    out += body;
    out += "\r\n";
  }

  if (options.closingLine)
    out += platform::format("### Vellumor %d.%02d\r\n", kReaderVersionMajor, kReaderVersionMinor);
}

}  // namespace reader
