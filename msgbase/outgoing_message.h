// The first step of storing a message: a complete message built from the
// user's body and what the kind of area asks for (INTL, TOPT and FMPT control
// lines in netmail, a "To: " line for mail to the Internet, a tearline and an
// origin line in echomail), with its binary header and the date of now.
//
// The body comes from a plain text file or from memory and is stored with CR
// line ends: LF after a CR is dropped, any other LF is a line end like a CR
// (files written on this system end their lines with LF alone), a zero byte
// (which would end the stored text early) is dropped, a byte 0x8D (the letter
// "i" with a grave accent, which packing would drop as the soft line break) is
// stored as "i'", and a final end-of-file mark 0x1A becomes a CR, else a CR is
// appended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "msgbase/message_identity.h"
#include "msgbase/message_index.h"
#include "msgbase/net_address.h"
#include "msgbase/result.h"
#include "platform/charsets.h"

namespace msgbase {

struct Base;

struct MessageToWrite {
  int area = 0;
  std::string textFile;  // DOS name of the plain text file that holds the body; with
                         // a body from memory, the name its texts give it
  std::string fromName;  // at most 35 characters are stored
  std::string toName;    // at most 35; "UUCP" for mail to an Internet address
  std::string subject;   // at most 71
  uint16_t attributes = 0;  // MessageAttributes; local is always added
  NetAddress destination;   // netmail only
  std::string internetAddress;  // non-empty: netmail through the outbound UUCP gateway
  std::string programText;      // non-empty: the tearline is "--- " and this text
  bool quiet = false;           // no "Saving ..." line
  // The charset of the locale `textFile` is read under: with Charset::utf8 a
  // file that is valid UTF-8 is converted; otherwise it is CP437 as it is.
  platform::Charset fileCharset = platform::Charset::cp437;
  // The message of `area` this one answers, or -1: the new message's index
  // links to it, and it to the new message when no answer is linked to it yet.
  // With its identity, it is found again when the area was renumbered since,
  // and left unlinked when it is gone.
  int answers = -1;
  std::optional<MessageIdentity> answersIdentity;
};

// A message as it goes into an area: every field as it will be stored. A
// message that is complete already (a tossed one, an edited one) is built
// here by its caller and appended with nothing added.
struct CompleteMessage {
  MessageHeader header;  // the method is the encoder's
  std::string date;      // at most 19 characters are stored
  std::string toName;    // at most 35
  std::string fromName;  // at most 35
  std::string subject;   // at most 71
  // Stored as they stand ahead of the packed text, never merged with it by the
  // dictionary; the writer's control lines go here.
  std::string leadingLines;
  std::string text;  // stored packed; CR line ends
  uint16_t status = kStatusStored;
  int16_t replyTo = 0;
  int16_t nextReply = 0;
};

// The body read from a plain text file: "Unable to open input file" when it
// cannot be opened, "%s is too long ..." as soon as it exceeds what a message
// holds. Under a UTF-8 `locale` a file that is valid UTF-8 is converted to the
// base's code page, the characters it lacks becoming "?" (counted in
// `standIns`); any other file is taken as CP437.
Result<std::string> readOutgoingBody(Base& base, const std::string& textFile,
                                     platform::Charset locale = platform::Charset::cp437,
                                     size_t* standIns = nullptr);

// The same conversion of a body held in memory; no length check, which
// buildOutgoingMessage makes with the lines it adds.
std::string outgoingBody(std::string_view text);

// The message to store in `message.area` with `body`: header, date, control
// lines, tearline and origin line. Refuses an area that does not exist and a
// body that with the added lines exceeds kMaxUnpackedText characters.
Result<CompleteMessage> buildOutgoingMessage(Base& base, const MessageToWrite& message, std::string body);

// True when a line of the text begins with " * Origin:": an occurrence right
// after a CR, an LF or the soft line break 0x8D. The very start of the text
// does not count.
bool hasOriginLine(std::string_view text);

}  // namespace msgbase
