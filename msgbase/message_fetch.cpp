#include "msgbase/message_fetch.h"

#include "msgbase/area_address.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/message_index.h"
#include "msgbase/message_record.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"
#include "platform/numbers.h"

namespace msgbase {

using platform::File;
using platform::FileMode;

namespace {

constexpr auto npos = std::string_view::npos;

int16_t numberAt(std::string_view text, size_t at) {
  return at < text.size() ? platform::leadingInt16(text.substr(at)) : 0;
}

// The number after the first occurrence of a keyword; 0 when there is none.
int16_t numberAfter(std::string_view text, std::string_view keyword) {
  size_t at = text.find(keyword);
  return at == npos ? 0 : numberAt(text, at + keyword.size());
}

// End of a search that stops at the next ")" or else at the end of the text.
size_t closingParenthesis(std::string_view text, size_t from) {
  size_t at = text.find(')', from);
  return at == npos ? text.size() : at;
}

// Netmail: the zones of an INTL line, "INTL TO-ZONE:NET/NODE FROM-ZONE:NET/NODE",
// or the area's zone for both.
void netmailZones(std::string_view text, int16_t areaZone, NetAddress& to, NetAddress& from) {
  constexpr std::string_view kIntl = "\x01INTL ";
  size_t at = text.find(kIntl);
  if (at == npos) {
    to.zone = from.zone = areaZone;
    return;
  }
  at += kIntl.size();
  to.zone = numberAt(text, at);
  size_t first = text.find_first_not_of(' ', at);
  size_t blank = first == npos ? npos : text.find(' ', first);
  from.zone = blank == npos ? 0 : numberAt(text, blank + 1);
}

// Gateway mail: "From: ADDRESS (Name)" or "To: ADDRESS (Name)". The address is
// what follows the keyword up to a blank or control character; the name, when
// the line has a "(", replaces the gateway name.
void gatewayLine(std::string_view text, std::string_view keyword, std::string& name, std::string& address) {
  size_t at = text.find(keyword);
  if (at == npos) return;
  size_t p = at + keyword.size();
  address.clear();
  while (p < text.size() && uint8_t(text[p]) > 0x20) address.push_back(text[p++]);
  while (p < text.size() && text[p] != '\r' && text[p] != '\n' && text[p] != '(') ++p;
  if (p == text.size() || text[p] != '(') return;
  name.clear();
  for (++p; p < text.size() && text[p] != ')' && text[p] != '\r' && text[p] != '\n'; ++p)
    if (name.size() < kNameMax) name.push_back(text[p]);
}

// Echomail: the sender's address from the last "(" of the text, the origin
// line's "(ZONE:NET/NODE.POINT@DOMAIN)", or an Internet address there, which
// came in through the inbound UUCP gateway.
void echomailSender(const Base& base, std::string_view text, FetchedMessage& fetched) {
  fetched.fromAddress = base.node.akas[0];
  size_t open = text.rfind('(');
  if (open == npos) return;
  size_t at = text.find_first_of("0123456789@", open + 1);
  if (at == npos) return;
  AddressEntry from;
  if (text[at] == '@') {
    const auto& gateway = base.node.gatewayIn;
    from.address = {gateway[0], gateway[1], gateway[2], 0};
    from.domain.assign("UUCP");
    size_t close = closingParenthesis(text, open + 1);
    fetched.fromGateway = std::string(text.substr(open + 1, close - open - 1));
    fetched.fromAddress = from;
    return;
  }
  from.address.zone = numberAt(text, at);
  size_t p = at;
  if (size_t colon = text.find(':', p); colon != npos) {
    from.address.net = numberAt(text, colon + 1);
    p = colon + 1;
  }
  if (size_t slash = text.find('/', p); slash != npos) {
    from.address.node = numberAt(text, slash + 1);
    p = slash + 1;
  }
  size_t close = closingParenthesis(text, p);
  if (size_t dot = text.find('.', p); dot < close) from.address.point = numberAt(text, dot + 1);
  if (size_t domain = text.find('@', p); domain < close) from.domain.assign(text.substr(domain + 1, close - domain - 1));
  fetched.fromAddress = from;
}

}  // namespace

Result<FetchedMessage> fetchHeldMessage(Base& base, AreaFiles& files, int area, int message) {
  if (Outcome exists = checkArea(base, area); !exists) return exists.refusal();
  // Both files must open before the message number is looked at.
  Result<File*> textFile = heldTextFile(base, files, area);
  if (!textFile) return textFile.refusal();
  if (message < 0) {
    if (Result<File*> index = heldIndexFile(base, files, area); !index) return index.refusal();
    return refusal(Status::noSuchMessage, "the message doesn't exist!");
  }
  Result<IndexRecord> indexRecord = readHeldIndexRecord(base, files, area, message);
  if (!indexRecord) return indexRecord.refusal();
  const IndexRecord& index = *indexRecord;
  Result<RecordBytes> bytes = heldRecordBytes(base, files, area, index.textOffset);
  if (!bytes) return bytes.refusal();
  Result<MessageRecord> stored = decodeRecord(*bytes);
  if (!stored) return stored.refusal();
  MessageRecord& record = *stored;

  FetchedMessage fetched;
  fetched.date = std::move(record.date);
  fetched.toName = std::move(record.toName);
  fetched.fromName = std::move(record.fromName);
  fetched.subject = std::move(record.subject);
  fetched.text = std::move(record.text);
  fetched.attributes = record.header.attributes;
  fetched.status = index.status;
  fetched.replyTo = index.replyTo;
  fetched.nextReply = index.nextReply;

  const AreaRecord areaInfo = areaRecord(base, area);
  if (areaInfo.isLocal()) {
    fetched.fromAddress = fetched.toAddress = base.node.akas[0];
  } else if (areaInfo.isNetmail()) {
    const MessageHeader& header = record.header;
    NetAddress& from = fetched.fromAddress.address;
    NetAddress& to = fetched.toAddress.address;
    from.net = header.origNet;
    from.node = header.origNode;
    to.net = header.destNet;
    to.node = header.destNode;
    to.point = numberAfter(fetched.text, "\x01TOPT ");
    from.point = numberAfter(fetched.text, "\x01" "FMPT ");
    netmailZones(fetched.text, areaAka(base, area).address.zone, to, from);
    if (platform::equalIgnoringAsciiCase(fetched.fromName, "UUCP"))
      gatewayLine(fetched.text, "From: ", fetched.fromName, fetched.fromGateway);
    if (platform::equalIgnoringAsciiCase(fetched.toName, "UUCP"))
      gatewayLine(fetched.text, "To: ", fetched.toName, fetched.toGateway);
  } else {
    fetched.toAddress = base.node.akas[0];
    echomailSender(base, fetched.text, fetched);
  }
  return fetched;
}

FetchedMessage fetchMessage(Base& base, int area, int message) {
  return valueOrExit(base, fetchHeldMessage(base, base.recentArea, area, message));
}

}  // namespace msgbase
