// The body a reply starts from: a REPLY control line naming the message
// answered, the preamble, the text answered with the quote string before each
// line, and the reader's closing line.
#pragma once

#include <string>
#include <string_view>

namespace reader {

struct ReplyTextOptions {
  bool replyLine = true;      // the REPLY control line from the MSGID of the text
  bool quoteKludges = false;  // kludge lines quoted with "@" for their 0x01; else empty lines
  bool closingLine = false;   // "### Vellumor 1.05" after the quote
};

// Appends the reply body to `out`, every line ended by CR LF:
//   0x01 "REPLY: " and the value of the first "MSGID:" of the text, when asked
//   and found; the preamble; then the text line by line, each quoted line
//   "<quote string> <line>" holding at most 72 - q characters of the text (q
//   the length of the quote string). A longer line breaks at its last blank
//   within the width (the blank is dropped), or, without one, at the width with
//   nothing lost. Empty lines stay empty. A quote string of 72 characters or
//   more leaves no width: lines are then quoted whole.
void writeReplyText(std::string_view text, std::string_view quoteString, std::string_view preamble,
                    const ReplyTextOptions& options, std::string& out);

}  // namespace reader
