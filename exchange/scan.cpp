#include "exchange/scan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "exchange/area_files.h"
#include "exchange/bundle.h"
#include "exchange/charset.h"
#include "exchange/control_lines.h"
#include "exchange/msgid.h"
#include "exchange/outbound.h"
#include "exchange/peers.h"
#include "msgbase/area_address.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/log.h"
#include "msgbase/pack.h"
#include "platform/format.h"

namespace exchange {

using msgbase::Base;
using msgbase::NetAddress;
using platform::format;

namespace {


bool isNewLocalMail(const StoredMessage& m) {
  return (m.header.attributes & msgbase::kAttrLocal) && !(m.header.attributes & msgbase::kAttrSent) &&
         !(m.index.status & (msgbase::kStatusDeleted | msgbase::kStatusSent));
}

struct MessageRef {
  int area, message;
  bool kill;                 // Kill/sent and not locked
  bool unsendable = false;   // its MSGID could not be kept: its packet must not go
};

// One packet being written for a friend and flavour.
struct Outgoing {
  const Peer* peer;
  Flavour flavour;
  OutboundPlace place;
  std::string partial;  // host path of the packet being written
  platform::File file;
  std::vector<MessageRef> messages;
  bool ok = true;
};

// The station address that mail for `to` comes from: the AKA in its zone, else the main one.
msgbase::AddressEntry akaFor(const Base& base, const NetAddress& to) {
  for (const msgbase::AddressEntry& aka : base.node.akas)
    if (aka.inUse() && aka.address.zone == to.zone) return aka;
  return base.node.akas[0];
}

// The CHRS line of the base's code page, when the text has none.
std::string withChrs(const std::string& text) {
  if (controlValue(text, "CHRS:")) return text;
  return "\x01" "CHRS: " + std::string(kBaseChrs) + "\r" + text;
}

// "SEEN-BY: 332/100 101 333/1" for the nodes among the linked friends.
std::string seenByLine(const std::vector<const Peer*>& linked) {
  std::vector<std::pair<int, int>> nodes;
  for (const Peer* p : linked)
    if (p->record.address.point == 0) nodes.emplace_back(p->record.address.net, p->record.address.node);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  if (nodes.empty()) return "";
  std::string line = "SEEN-BY:";
  int lastNet = -1;
  for (auto [net, node] : nodes) {
    line += net == lastNet ? format(" %d", node) : format(" %d/%d", net, node);
    lastNet = net;
  }
  return line + "\r";
}

class Exporter {
 public:
  Exporter(Base& base, const ExportSettings& settings)
      : base_(base), settings_(settings), peers_(loadPeers(base)), serials_(base), appender_(base) {}

  ExportSummary run() {
    for (int area = 0; area < base_.node.areaCount; ++area) exportArea(area);
    // The MSGIDs are on the disk before the packets that carry them.
    if (!appender_.flush()) msgbase::logLine(base_, '!', "cannot write the MSGIDs given to the base", 3);
    finishAll();
    return summary_;
  }

 private:
  void exportArea(int area) {
    if (!msgbase::areaExists(base_, area)) return;
    const msgbase::AreaRecord& record = msgbase::areaRecord(base_, area);
    const bool netmail = record.isNetmail();
    std::vector<const Peer*> linked;
    if (!netmail) {
      if (record.isLocal()) return;
      for (const Peer& p : peers_)
        if (record.friendLinked(p.number)) linked.push_back(&p);
      if (linked.empty()) return;
    }
    const std::string tag = record.tag.str();
    const msgbase::AddressEntry aka = msgbase::areaAka(base_, area);
    // From the reading of the area to the storing of the MSGIDs given in it:
    // a message changed in between (by the reader, say) would lose the change.
    msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base_, area);
    if (!lock) {
      ++summary_.failed;
      msgbase::logLine(base_, '!', lock.refusal().text, 3);
      std::fprintf(base_.err, "quorvex export: %s\n", lock.refusal().text.c_str());
      return;
    }
    AreaReader reader(base_, area);
    bool any = false;
    for (int n = 0; n < reader.count(); ++n) {
      std::optional<StoredMessage> m = reader.read(n);
      if (!m || !isNewLocalMail(*m)) continue;
      if (!giveMsgid(n, *m, aka)) {
        ++summary_.failed;
        continue;
      }
      const bool kill = (m->header.attributes & msgbase::kAttrKillSent) && !(m->index.status & msgbase::kStatusLocked);
      if (netmail) {
        any |= exportNetmail(area, n, *m, aka, kill);
      } else {
        for (const Peer* p : linked) exportEchomail(area, n, *m, tag, aka, *p, linked, kill);
        any = true;
      }
      ++summary_.messages;
      showProgress();
    }
    if (any) ++summary_.areas;
    storeNewMsgids(area);
  }

  // A message whose MSGID cannot be stored does not go out: a copy sent
  // again later would carry another one.
  void storeNewMsgids(int area) {
    if (newMsgids_.empty()) return;
    if (!appender_.replaceAll(area, newMsgids_)) {
      msgbase::logLine(base_, '!', format("area %d: cannot store the MSGIDs of its new messages", area), 3);
      for (auto& [key, out] : outgoing_)
        for (MessageRef& r : out->messages)
          if (r.area == area) r.unsendable = true;
    }
    newMsgids_.clear();
  }

  // A message without a MSGID gets one in the base before it goes out: replies
  // to it then find it, and a run stopped before its packet is complete sends
  // it again under the same MSGID, which the other side takes for a dupe.
  bool giveMsgid(int n, StoredMessage& m, const msgbase::AddressEntry& aka) {
    if (controlValue(m.text, "MSGID:")) return true;
    uint32_t serial = serials_.next();
    if (!serial) return false;
    m.text = "\x01MSGID: " + msgidValue(base_, aka, serial) + "\r" + m.text;
    // Too long for the base with the line: it goes out with it all the same.
    if (m.text.size() > msgbase::kMaxUnpackedText) return true;
    newMsgids_.push_back({n, m});  // stored once the area has been read
    return true;
  }

  bool exportNetmail(int area, int n, const StoredMessage& m, const msgbase::AddressEntry& aka, bool kill) {
    NetAddress to{aka.address.zone, m.header.destNet, m.header.destNode, m.header.destPoint};
    if (auto intl = controlValue(m.text, "INTL"))
      if (auto dest = parseAddress(*intl)) to.zone = dest->zone;
    const Peer* via = netmailRoute(base_, peers_, to);
    if (!via) {
      ++summary_.unrouted;
      --summary_.messages;
      msgbase::logLine(base_, '!', format("netmail %d to %s: no friend to send it through", n,
                                          addressText(to).c_str()), 3);
      return false;
    }
    PackedMessage p;
    p.origNode = m.header.origNode;
    p.origNet = m.header.origNet;
    p.destNode = m.header.destNode;
    p.destNet = m.header.destNet;
    p.attributes = uint16_t(m.header.attributes & kTransitAttributes);
    fillTexts(p, m);
    p.text = withChrs(m.text);
    add(*via, flavourOf(m.header.attributes, via->record.flags), p, {area, n, kill});
    return true;
  }

  void exportEchomail(int area, int n, const StoredMessage& m, const std::string& tag,
                      const msgbase::AddressEntry& aka, const Peer& peer, const std::vector<const Peer*>& linked,
                      bool kill) {
    PackedMessage p;
    p.origNode = aka.address.node;
    p.origNet = aka.address.net;
    p.destNode = peer.record.address.node;
    p.destNet = peer.record.address.net;
    p.attributes = uint16_t(m.header.attributes & kTransitAttributes);
    fillTexts(p, m);
    std::string text = withChrs(m.text);
    if (!text.empty() && text.back() != '\r') text += '\r';
    p.text = "AREA:" + tag + "\r" + text + seenByLine(linked);
    add(peer, flavourOf(m.header.attributes, peer.record.flags), p, {area, n, kill});
  }

  static void fillTexts(PackedMessage& p, const StoredMessage& m) {
    p.dateTime = m.date;
    p.toName = m.toName;
    p.fromName = m.fromName;
    p.subject = m.subject;
  }

  void add(const Peer& peer, Flavour flavour, const PackedMessage& message, MessageRef ref) {
    Outgoing* out = outgoingFor(peer, flavour);
    if (!out) {
      ++summary_.failed;
      --summary_.messages;
      return;
    }
    std::string bytes;
    appendPackedMessage(message, bytes);
    if (out->ok) out->ok = out->file.write(bytes.data(), bytes.size());
    out->messages.push_back(ref);
  }

  Outgoing* outgoingFor(const Peer& peer, Flavour flavour) {
    auto key = std::make_pair(peer.number, int(flavour));
    auto found = outgoing_.find(key);
    if (found != outgoing_.end()) return found->second.get();
    auto place = outboundPlace(base_, peer.record.address);
    if (!place) {
      msgbase::logLine(base_, '!', "no outbound directory for " + addressText(peer.record.address), 3);
      return nullptr;
    }
    auto out = std::make_unique<Outgoing>(Outgoing{&peer, flavour, *place, "", {}, {}, true});
    out->partial = place->directory + format("%08x.pkt", packetStamp());
    out->file = platform::File::openHost(out->partial + ".part", platform::FileMode::create);
    if (!out->file) return nullptr;
    std::setvbuf(out->file.stream(), nullptr, _IOFBF, 256 * 1024);
    PacketHeader header;
    msgbase::AddressEntry aka = akaFor(base_, peer.record.address);
    header.orig = aka.address;
    header.dest = peer.record.address;
    std::tm t = base_.now();
    header.year = t.tm_year + 1900;
    header.month = t.tm_mon;
    header.day = t.tm_mday;
    header.hour = t.tm_hour;
    header.minute = t.tm_min;
    header.second = t.tm_sec;
    header.productCode = 0xFE;
    header.revisionMajor = msgbase::kLibraryVersionMajor;
    header.revisionMinor = msgbase::kLibraryVersionMinor;
    header.password = packetPassword(peer.record);
    uint8_t headerBytes[kPacketHeaderSize];
    encodePacketHeader(header, settings_.headerStyle, headerBytes);
    out->ok = out->file.write(headerBytes, sizeof headerBytes);
    return outgoing_.emplace(key, std::move(out)).first->second.get();
  }

  // A stem for packet and bundle names, unique within the run.
  uint32_t packetStamp() { return uint32_t(std::time(nullptr)) + stampOffset_++; }

  // Ends every packet, puts it where the mailer takes it, and marks its messages.
  void finishAll() {
    std::map<int, std::vector<int>> sent, killed;
    for (auto& [key, out] : outgoing_) {
      bool sendable = std::none_of(out->messages.begin(), out->messages.end(),
                                   [](const MessageRef& r) { return r.unsendable; });
      bool ok = sendable ? finish(*out) : (std::remove((out->partial + ".part").c_str()), false);
      if (!ok) {
        summary_.failed += int(out->messages.size());
        summary_.messages -= int(out->messages.size());
        msgbase::logLine(base_, '!', "cannot write the packet for " + addressText(out->peer->record.address), 3);
        continue;
      }
      ++summary_.packets;
      for (const MessageRef& r : out->messages) {
        sent[r.area].push_back(r.message);
        if (r.kill) killed[r.area].push_back(r.message);
      }
    }
    for (auto& [area, messages] : sent) {
      std::sort(messages.begin(), messages.end());
      messages.erase(std::unique(messages.begin(), messages.end()), messages.end());
      // The status bit is the base's own mark of an exported message; the headers stay as written.
      if (!setStatusBits(base_, area, messages, msgbase::kStatusSent))
        msgbase::logLine(base_, '!', format("cannot mark the messages of area %d as sent", area), 3);
    }
    for (auto& [area, messages] : killed) setStatusBits(base_, area, messages, msgbase::kStatusDeleted);
  }

  bool finish(Outgoing& out) {
    const std::string part = out.partial + ".part";
    std::string end;
    appendPacketEnd(end);
    bool ok = out.ok && out.file.write(end.data(), end.size()) && out.file.sync() && out.file.close();
    // The mailer may be sending this destination's files: they are changed only under its busy flag.
    BusyFlag busy(out.place, settings_.busyPatienceSeconds);
    if (ok && !busy.held())
      msgbase::logLine(base_, '!', addressText(out.peer->record.address) + " is busy; its mail stays for the next run", 3);
    ok = ok && busy.held();
    if (ok) ok = out.peer->record.packer.empty() ? placeRawPacket(out, part) : placeBundle(out, part);
    std::remove(part.c_str());
    if (ok)
      msgbase::logLine(base_, ' ', format("%zu messages for %s", out.messages.size(),
                                          addressText(out.peer->record.address).c_str()), 3);
    return ok;
  }

  bool placeRawPacket(Outgoing& out, const std::string& part) {
    std::string target = out.place.directory + out.place.stem + "." + rawPacketExtension(out.flavour);
    if (!platform::fileExists(target)) return std::rename(part.c_str(), target.c_str()) == 0;
    // A packet still waiting there takes these messages at its end.
    platform::File waiting = platform::File::openHost(target, platform::FileMode::update);
    platform::File ours = platform::File::openHost(part, platform::FileMode::read);
    if (!waiting || !ours) return false;
    int64_t size = waiting.size();
    uint8_t tail[2] = {1, 1};
    if (size < int64_t(kPacketHeaderSize) + 2 || !waiting.seek(size - 2) || !waiting.readExact(tail, 2) ||
        tail[0] || tail[1])
      return false;
    if (!waiting.seek(size - 2) || !ours.seek(int64_t(kPacketHeaderSize))) return false;
    std::vector<char> block(64 * 1024);
    while (size_t got = ours.read(block.data(), block.size()))
      if (!waiting.write(block.data(), got)) return false;
    return waiting.sync() && waiting.close();
  }

  bool placeBundle(Outgoing& out, const std::string& part) {
    auto name = newBundleName(out.place.directory, packetStamp(), base_.now());
    if (!name) return false;
    const std::string bundle = out.place.directory + *name;
    const std::string member = std::filesystem::path(out.partial).filename().string();
    if (!writeZipBundle(bundle, member, part)) return false;
    std::string flow = out.place.directory + out.place.stem + "." + flowExtension(out.flavour);
    if (appendFlowLine(flow, bundle)) return true;
    std::remove(bundle.c_str());
    return false;
  }

  void showProgress() {
    if (settings_.progress && summary_.messages % 500 == 0) std::fprintf(base_.err, "\rexport: %d", summary_.messages);
  }

  Base& base_;
  ExportSettings settings_;
  std::vector<Peer> peers_;
  MsgIdSerials serials_;
  std::vector<AreaAppender::Replacement> newMsgids_;  // of the area being read
  AreaAppender appender_;
  std::map<std::pair<int, int>, std::unique_ptr<Outgoing>> outgoing_;
  ExportSummary summary_;
  uint32_t stampOffset_ = 0;
};

}  // namespace

ExportSummary exportMail(Base& base, const ExportSettings& settings) {
  ExportSummary summary = Exporter(base, settings).run();
  if (settings.progress && summary.messages >= 500) std::fprintf(base.err, "\r");
  return summary;
}

std::string exportSummaryText(const ExportSummary& s) {
  return format("areas %d, messages out %d, packets %d, unrouted %d, failed %d", s.areas, s.messages, s.packets,
                s.unrouted, s.failed);
}

}  // namespace exchange
