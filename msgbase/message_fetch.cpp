#include "msgbase/message_fetch.h"

#include "msgbase/area_address.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/control_lines.h"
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

// The number after the first occurrence of a keyword; 0 when there is none.
int16_t numberAfter(std::string_view text, std::string_view keyword) {
  const std::optional<std::string_view> rest = textAfterFirst(text, keyword);
  return rest ? platform::leadingInt16(*rest) : 0;
}

// Netmail: the zones of an INTL line, "INTL TO-ZONE:NET/NODE FROM-ZONE:NET/NODE",
// or the area's zone for both. Only the line itself is read: an INTL line
// that names one address gives the sender the area's zone, never a number
// from the text below it.
void netmailZones(std::string_view text, int16_t areaZone, NetAddress& to, NetAddress& from) {
  std::optional<std::string_view> intl = textAfterFirst(text, "\x01INTL ");
  if (!intl) {
    to.zone = from.zone = areaZone;
    return;
  }
  *intl = intl->substr(0, lineEnd(*intl, 0));
  to.zone = platform::leadingInt16(*intl);
  const size_t first = intl->find_first_not_of(' ');
  const size_t blank = first == npos ? npos : intl->find(' ', first);
  const size_t second = blank == npos ? npos : intl->find_first_not_of(' ', blank);
  from.zone = second == npos ? areaZone : platform::leadingInt16(intl->substr(second));
}

// Gateway mail: "From: ADDRESS (Name)" or "To: ADDRESS (Name)". The address is
// what follows the keyword up to a blank or control character; the name, when
// the line has a "(", replaces the gateway name.
void gatewayLine(std::string_view text, std::string_view keyword, std::string& name, std::string& address) {
  const std::optional<std::string_view> rest = textAfterFirst(text, keyword);
  if (!rest) return;
  const std::string_view line = *rest;
  size_t p = 0;
  address.clear();
  while (p < line.size() && uint8_t(line[p]) > 0x20) address.push_back(line[p++]);
  while (p < line.size() && line[p] != '\r' && line[p] != '\n' && line[p] != '(') ++p;
  if (p == line.size() || line[p] != '(') return;
  name.clear();
  for (++p; p < line.size() && line[p] != ')' && line[p] != '\r' && line[p] != '\n'; ++p)
    if (name.size() < kNameMax) name.push_back(line[p]);
}

// Echomail: the sender's address from the last "(" of the text, the origin
// line's, or an Internet address there, which came in through the inbound UUCP
// gateway.
void echomailSender(const Base& base, std::string_view text, FetchedMessage& fetched) {
  fetched.fromAddress = base.node.akas[0];
  std::optional<ParenthesisSender> sender = lastParenthesisSender(text);
  if (!sender) return;
  if (sender->internetAddress) {
    const auto& gateway = base.node.gatewayIn;
    fetched.fromAddress = AddressEntry{};
    fetched.fromAddress.address = {gateway[0], gateway[1], gateway[2], 0};
    fetched.fromAddress.domain.assign("UUCP");
    fetched.fromGateway = std::move(*sender->internetAddress);
    return;
  }
  fetched.fromAddress = sender->address;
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
