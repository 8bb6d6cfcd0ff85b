/*
 * Turns one packed message into records ready to store, and decides which area takes them. The
 * importer loads the area directory once, then calls the preparation both while it checks a packet
 * and while it stores it, and again when an area has been made for an unknown tag. Text and names
 * are converted to the base's code page first, then the message is routed as echomail or netmail,
 * then cut into parts if it is too long. Nothing here writes to the base: a message that no area
 * takes normally comes back marked as bad mail with its reason.
 */
#include "exchange/import_message.h"

#include "exchange/charset.h"
#include "exchange/new_area.h"
#include "exchange/text_parts.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/control_lines.h"
#include "msgbase/message_date.h"
#include "msgbase/message_index.h"
#include "msgbase/pack.h"
#include "platform/ascii_case.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace exchange {

using msgbase::NetAddress;

namespace {

// The longest subject a packed message carries.
constexpr size_t kSubjectLimit = 71;

// Empty user slots are skipped, so a message with an empty addressee is never taken as personal
// mail.
bool isOurUser(const msgbase::Base& base, const std::string& name) {
  std::string wanted = platform::upperAscii(name);
  for (const auto& user : base.node.users)
    if (!user.empty() && platform::upperAscii(user.str()) == wanted) return true;
  return false;
}

// How this station signs the parts of a text it splits: the message's own
// date (the packet's when the message has none that reads as a date), so that
// the same message always splits into the same parts, and the main address.
SplitMark splitMarkOf(const msgbase::Base& base, const PacketHeader& header, const std::string& date) {
  SplitMark mark;
  mark.date = splitDateOf(date);
  if (mark.date.empty())
    mark.date = splitDateOf(platform::format("%02d %s %02d %02d:%02d:%02d", header.day,
                                             msgbase::kMonthAbbreviations[header.month >= 0 && header.month < 12 ? header.month : 0],
                                             ((header.year % 100) + 100) % 100, header.hour, header.minute, header.second));
  // Reached when the packet header's fields give no usable date either; a fixed date still lets a
  // resumed run split the text the same way.
  if (mark.date.empty()) mark.date = "01 Jan 80 00:00:00";
  const NetAddress& main = base.node.akas[0].address;
  // The point is kept only while the whole fits in 11 characters: "5020/1042.7" is exactly 11 and
  // stays, "5020/1042.12" is 12 and becomes "5020/1042".
  mark.station = platform::format("%d/%d.%d", main.net, main.node, main.point);
  if (main.point == 0 || mark.station.size() > 11) mark.station = platform::format("%d/%d", main.net, main.node);
  return mark;
}

// Replaces the value of the CHRS line in place: it now names the base's code page.
std::string withBaseChrs(const std::string& text) {
  const std::optional<msgbase::ControlLine> line = msgbase::findControlLine(text, "CHRS:");
  if (!line) return text;
  return text.substr(0, line->start) + "\x01" "CHRS: " + std::string(kBaseChrs) + text.substr(line->end);
}

}  // namespace

// Areas are walked in ascending number and the first match wins: a second netmail or bad-mail area
// is ignored, and emplace keeps the first of two echomail areas with the same tag. The bad-mail
// tag is tested before the echomail flag, so that area never enters the map and echomail cannot be
// addressed to it by tag.
AreaDirectory loadAreaDirectory(msgbase::Base& base) {
  AreaDirectory d;
  for (int area = 0; area < base.node.areaCount; ++area) {
    if (!msgbase::areaExists(base, area)) continue;
    const msgbase::AreaRecord& r = msgbase::areaRecord(base, area);
    std::string tag = platform::upperAscii(r.tag.str());
    if (tag.empty()) continue;
    if (r.isNetmail()) {
      if (d.netmail < 0) d.netmail = area;
    } else if (tag == kBadMailTag) {
      if (d.bad < 0) d.bad = area;
    } else if (r.isEchomail()) {
      d.echomailByTag.emplace(tag, area);
    }
  }
  return d;
}

bool isOurAddress(const msgbase::Base& base, const NetAddress& a) {
  for (const msgbase::AddressEntry& aka : base.node.akas) {
    if (!aka.inUse()) continue;
    const NetAddress& o = aka.address;
    // Only a zone of 0 in the address asked about is a wildcard; a station address with zone 0
    // does not match an address that names a zone.
    if (a.zone != 0 && a.zone != o.zone) continue;
    if (a.net == o.net && a.node == o.node && a.point == o.point) return true;
    // A point's fake-net form, net = the fake net and node = the point, as mail without point fields names it.
    if (o.point != 0 && base.node.fakeNet != 0 && a.net == base.node.fakeNet && a.node == o.point && a.point == 0)
      return true;
  }
  return false;
}

// The result must be the same each time for the same message and areas: the import journal names a
// part by its index, and a resumed run compares the record built here with the one in the base.
PreparedMessage prepareMessage(msgbase::Base& base, const AreaDirectory& areas, const PacketHeader& header,
                               const Peer& sender, const PackedMessage& m) {
  PreparedMessage p;
  std::optional<platform::Charset> named = platform::Charset::cp437;
  // The charset is read from the text as it arrived, before any conversion. Without a CHRS line
  // the text counts as code page 437.
  if (auto chrs = msgbase::controlValue(m.text, "CHRS:")) named = charsetNamed(*chrs);
  // A charset not known is kept as it came, as the base's own is.
  const platform::Charset charset = named.value_or(platform::Charset::cp437);
  // Adds up the replaced characters over the text, both names and the subject, so the count logged
  // later covers the whole message.
  const auto toBase = [&](std::string_view field, platform::TextUse use) {
    platform::Cp437Text converted = platform::toCp437(field, charset, use);
    p.standIns += converted.standIns;
    return std::move(converted.text);
  };
  std::string text = toBase(m.text, platform::TextUse::body);
  if (charset != platform::Charset::cp437) text = withBaseChrs(text);

  msgbase::CompleteMessage stored;
  stored.header.origNode = m.origNode;
  stored.header.origNet = m.origNet;
  stored.header.attributes = uint16_t(m.attributes & kTransitAttributes);
  stored.status = msgbase::kStatusStored;
  stored.date = m.dateTime;
  stored.toName = toBase(m.toName, platform::TextUse::field);
  stored.fromName = toBase(m.fromName, platform::TextUse::field);
  stored.subject = toBase(m.subject, platform::TextUse::field);

  // The area may still be -1 here, when the base has no bad-mail area; the packet check then
  // refuses the packet unless an area can be made for the message.
  auto toBad = [&](std::string reason) {
    p.bad = true;
    p.reason = std::move(reason);
    p.area = areas.bad;
  };
  if (auto areaLine = msgbase::splitAreaLine(text)) {
    auto found = areas.echomailByTag.find(areaLine->tag);
    if (found == areas.echomailByTag.end()) {
      toBad("unknown area " + areaLine->tag);
      // The message stays marked as bad mail as well, so it goes to the bad-mail area if the new
      // area cannot be made.
      if (sender.number == 0 && sender.link.autoCreate && usableEchoTag(areaLine->tag)) p.newArea = areaLine->tag;
    } else if (!msgbase::areaRecord(base, found->second).friendLinked(sender.number)) {
      toBad("area " + areaLine->tag + " is not linked to " + msgbase::formatCompactAddress(sender.record.address));
    } else {
      p.area = found->second;
      text = std::string(areaLine->rest);
      // The header names the sender as the origin line does, as for mail written here.
      if (auto sender = msgbase::originLineAddress(text)) {
        stored.header.origNet = sender->net;
        stored.header.origNode = sender->node;
      }
    }
  } else {
    // Net and node come from the message itself, zones from the packet header until INTL overrides
    // them. With "INTL 2:5020/1042 1:10/20" the destination zone becomes 2 and the origin zone 1;
    // the nets and nodes in that line are not used.
    NetAddress to{header.dest.zone, m.destNet, m.destNode, 0};
    NetAddress from{header.orig.zone, m.origNet, m.origNode, 0};
    auto intl = msgbase::controlValue(text, "INTL");
    if (intl) {
      size_t blank = intl->find(' ');
      if (auto a = msgbase::parseNetAddress(intl->substr(0, blank))) to.zone = a->zone;
      if (blank != std::string_view::npos)
        if (auto a = msgbase::parseNetAddress(intl->substr(blank + 1))) from.zone = a->zone;
    }
    // The mask keeps the point from going negative in 16 bits: 40000 becomes 7232.
    if (auto topt = msgbase::controlValue(text, "TOPT")) to.point = int16_t(platform::leadingNumber(*topt) & 0x7FFF);
    if (auto fmpt = msgbase::controlValue(text, "FMPT")) from.point = int16_t(platform::leadingNumber(*fmpt) & 0x7FFF);
    stored.header.destNode = m.destNode;
    stored.header.destNet = m.destNet;
    stored.header.destPoint = to.point;
    if (!isOurAddress(base, to)) {
      toBad("netmail for " + msgbase::formatCompactAddress(to));
    } else if (areas.netmail < 0) {
      toBad("no netmail area");
    } else {
      p.area = areas.netmail;
      // The reader takes the zones from INTL, else from the area's address.
      if (!intl && from.zone != 0 && to.zone != 0 && from.zone != to.zone)
        text = platform::format("\x01INTL %d:%d/%d %d:%d/%d\r", to.zone, to.net, to.node, from.zone, from.net,
                                from.node) + text;
    }
  }
  // Both keys are taken before the text is moved into the parts below, and from the whole message,
  // since the importer tests for a dupe only at the first part.
  if (auto msgid = msgidKeyOf(text)) p.msgid = std::move(*msgid);
  if (auto reply = msgbase::controlValue(text, "REPLY:")) p.reply = std::string(*reply);
  p.personal = isOurUser(base, stored.toName);
  std::vector<std::string> parts;
  if (text.size() <= msgbase::kMaxUnpackedText) parts.push_back(std::move(text));
  else parts = splitIntoParts(text, splitMarkOf(base, header, stored.date), msgbase::kMaxUnpackedText);
  // Each part's subject is built from this copy, because the loop overwrites the stored one;
  // otherwise part 2 would carry the mark of part 1 too.
  const std::string subject = stored.subject;
  for (size_t i = 0; i < parts.size(); ++i) {
    stored.text = std::move(parts[i]);
    if (parts.size() > 1) stored.subject = partSubject(subject, i + 1, parts.size(), kSubjectLimit);
    p.parts.push_back(stored);
  }
  return p;
}

}  // namespace exchange
