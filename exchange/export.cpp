#include "exchange/export.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "exchange/charset.h"
#include "exchange/file_attach.h"
#include "exchange/file_request.h"
#include "exchange/msgid.h"
#include "exchange/outbound.h"
#include "exchange/packet_placing.h"
#include "exchange/peers.h"
#include "exchange/sent_marks.h"
#include "msgbase/area_address.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/control_lines.h"
#include "msgbase/log.h"
#include "msgbase/open_area.h"
#include "msgbase/pack.h"
#include "platform/format.h"

namespace exchange {

using msgbase::Base;
using msgbase::NetAddress;
using platform::format;

namespace {


using msgbase::CompleteMessage;

bool isNewLocalMail(const CompleteMessage& m) {
  return (m.header.attributes & msgbase::kAttrLocal) && !(m.header.attributes & msgbase::kAttrSent) &&
         !(m.status & (msgbase::kStatusDeleted | msgbase::kStatusSent));
}

// New MSGIDs are stored in batches of about this many bytes of text records,
// and packets written in blocks of about this size: what the export holds
// stays the same however many messages it sends.
constexpr size_t kMsgidBatchBytes = 64 * 1024;
constexpr size_t kPacketBlockBytes = 64 * 1024;
// The disk is asked to take each megabyte of a packet or of stored MSGIDs as
// it is written, so that the sync at the end has little to wait for.
constexpr size_t kWriteBackBytes = 1024 * 1024;

// One packet being written for a friend and flavour.
struct Outgoing {
  const Peer* peer;
  Flavour flavour;
  OutboundPlace place;
  std::string partial;  // host path of the packet being written
  platform::File file;
  std::string pending;  // packed messages not written yet
  std::vector<SentMark> messages;  // runs of consecutive messages
  int messageCount = 0;
  size_t written = 0;  // since the disk was last asked to take the packet
  bool ok = true;
  std::vector<std::string> fileLines;  // of the files attached to its messages

  void write(const std::string& bytes) {
    if (ok) ok = file.write(bytes.data(), bytes.size());
  }
  void writePending() {
    write(pending);
    written += pending.size();
    pending.clear();
    if (written >= kWriteBackBytes) {
      file.startWriteBack();
      written = 0;
    }
  }
  // Adds a message to the runs: the next one of the last run, with the same kill, extends it.
  void note(int area, int message, bool kill) {
    ++messageCount;
    if (!messages.empty()) {
      SentMark& last = messages.back();
      if (last.area == area && last.kill == kill && last.message + last.count == message) {
        ++last.count;
        return;
      }
    }
    messages.push_back({area, message, kill});
  }
};

// The station address that mail for `to` comes from: the AKA in its zone, else the main one.
msgbase::AddressEntry akaFor(const Base& base, const NetAddress& to) {
  for (const msgbase::AddressEntry& aka : base.node.akas)
    if (aka.inUse() && aka.address.zone == to.zone) return aka;
  return base.node.akas[0];
}

// The CHRS line of the base's code page, when the text has none.
std::string withChrs(const std::string& text) {
  if (msgbase::controlValue(text, "CHRS:")) return text;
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
      : base_(base),
        settings_(settings),
        peers_(loadPeers(base)),
        serials_(base),
        placing_{base, settings.busyPatienceSeconds, [this](const std::string& text) { tell(text); },
                 [this] { return packetStamp(); }} {}

  ExportSummary run() {
    summary_.failed += finishStoppedExports(placing_, peers_);
    for (int area = 0; area < base_.node.areaCount; ++area) exportArea(area);
    finishAll();
    if (!requestMarks_.messages.empty()) applySentMarks(placing_, requestMarks_);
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
    msgbase::Result<msgbase::OpenArea> reader = msgbase::OpenArea::open(base_, area);
    if (!reader) return;
    reader->guardAgainstDamage();
    const int count = reader->openFiles() ? reader->messageCount() : 0;
    bool any = false;
    for (int n = 0; n < count; ++n) {
      msgbase::Result<CompleteMessage> m = reader->storedMessage(n);
      if (!m || !isNewLocalMail(*m)) continue;
      if (!giveMsgid(*reader, n, *m, aka)) {
        tell(format("message %d of area %d: cannot reserve a MSGID; it stays for the next run", n, area));
        ++summary_.failed;
        continue;
      }
      const bool kill = (m->header.attributes & msgbase::kAttrKillSent) && !(m->status & msgbase::kStatusLocked);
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
    storeNewMsgids(*reader);
    if (storedMsgids_ && !reader->flush()) storeFailed(area);
    storedMsgids_ = false;
  }

  // Stores the MSGIDs given so far in the area; each batch leaves the area's
  // files whole, some of its messages pointing at their new text records.
  void storeNewMsgids(msgbase::OpenArea& files) {
    if (newMsgids_.empty()) return;
    if (!files.replaceTexts(newMsgids_)) storeFailed(files.number());
    storedMsgids_ = true;
    msgidBytesWritten_ += newMsgidBytes_;
    if (msgidBytesWritten_ >= kWriteBackBytes) {
      files.startWriteBack();
      msgidBytesWritten_ = 0;
    }
    newMsgids_.clear();
    newMsgidBytes_ = 0;
  }

  // A message whose MSGID cannot be stored does not go out: a copy sent
  // again later would carry another one. The MSGIDs are on the disk before
  // the packets that carry them.
  void storeFailed(int area) {
    if (!unsendableAreas_.insert(area).second) return;
    tell(format("area %d: cannot store the MSGIDs of its new messages; they stay for the next run", area));
  }

  // A message without a MSGID gets one in the base before it goes out: replies
  // to it then find it, and a run stopped before its packet is complete sends
  // it again under the same MSGID, which the other side takes for a dupe.
  bool giveMsgid(msgbase::OpenArea& files, int n, CompleteMessage& m, const msgbase::AddressEntry& aka) {
    if (msgbase::controlValue(m.text, "MSGID:")) return true;
    uint32_t serial = serials_.next();
    if (!serial) return false;
    m.text = "\x01MSGID: " + msgidValue(base_, aka, serial) + "\r" + m.text;
    // Too long for the base with the line: it goes out with it all the same.
    if (m.text.size() > msgbase::kMaxUnpackedText) return true;
    newMsgids_.emplace_back(n, msgbase::encodeRecord(m));
    newMsgidBytes_ += newMsgids_.back().second.bytes.capacity();
    if (newMsgidBytes_ >= kMsgidBatchBytes) storeNewMsgids(files);
    return true;
  }

  bool exportNetmail(int area, int n, const CompleteMessage& m, const msgbase::AddressEntry& aka, bool kill) {
    NetAddress to{aka.address.zone, m.header.destNet, m.header.destNode, m.header.destPoint};
    if (auto intl = msgbase::controlValue(m.text, "INTL"))
      if (auto dest = msgbase::parseNetAddress(*intl)) to.zone = dest->zone;
    const Peer* via = netmailRoute(base_, peers_, to);
    if (!via) {
      ++summary_.unrouted;
      --summary_.messages;
      msgbase::logLine(base_, '!', format("netmail %d to %s: no friend to send it through", n,
                                          msgbase::formatCompactAddress(to).c_str()), 3);
      return false;
    }
    if (m.header.attributes & (msgbase::kAttrFileRequest | msgbase::kAttrFileUpdateRequest))
      return requestFiles(area, n, m, *via, kill);
    PackedMessage p;
    p.origNode = m.header.origNode;
    p.origNet = m.header.origNet;
    p.destNode = m.header.destNode;
    p.destNet = m.header.destNet;
    p.attributes = uint16_t(m.header.attributes & kTransitAttributes);
    fillTexts(p, m);
    p.text = withChrs(m.text);
    OutgoingAttach attach;
    if (m.header.attributes & msgbase::kAttrFileAttached) {
      attach = outgoingAttach(base_, m.subject);
      if (!attach.problem.empty()) return hold(area, n, "file attach", attach.problem);
      p.subject = attach.subject;
    }
    add(*via, flavourOf(m.header.attributes, via->record.flags), p, {area, n, kill}, attach.flowLines);
    return true;
  }

  // A file request goes as lines of the request file of the friend it goes
  // through, not as mail; it is marked sent with the packets' messages.
  bool requestFiles(int area, int n, const CompleteMessage& m, const Peer& via, bool kill) {
    const FileRequest request =
        fileRequest(base_, m.subject, m.header.attributes & msgbase::kAttrFileUpdateRequest);
    if (!request.problem.empty()) return hold(area, n, "file request", request.problem);
    std::optional<OutboundPlace> place = outboundPlace(base_, via.record.address);
    if (!place || !placeFileRequest(*place, flavourOf(m.header.attributes, via.record.flags), request.lines,
                                    settings_.busyPatienceSeconds, [this](const std::string& t) { tell(t); })) {
      if (!place) tell("no outbound directory for " + msgbase::formatCompactAddress(via.record.address));
      ++summary_.failed;
      --summary_.messages;
      return false;
    }
    requestMarks_.messages.push_back({area, n, kill});
    return true;
  }

  // A netmail that cannot go as it stands (a file it names is missing): said
  // in the summary and the log, left for the next run.
  bool hold(int area, int n, const char* what, const std::string& problem) {
    summary_.held.push_back(format("message %d of area %d: %s", n, area, problem.c_str()));
    --summary_.messages;
    msgbase::logLine(base_, '!', std::string(what) + " not sent, " + summary_.held.back(), 3);
    return false;
  }

  void exportEchomail(int area, int n, const CompleteMessage& m, const std::string& tag,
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

  static void fillTexts(PackedMessage& p, const CompleteMessage& m) {
    p.dateTime = m.date;
    p.toName = m.toName;
    p.fromName = m.fromName;
    p.subject = m.subject;
  }

  void add(const Peer& peer, Flavour flavour, const PackedMessage& message, SentMark ref,
           const std::vector<std::string>& fileLines = {}) {
    Outgoing* out = outgoingFor(peer, flavour);
    if (!out) {
      ++summary_.failed;
      --summary_.messages;
      return;
    }
    appendPackedMessage(message, out->pending);
    if (out->pending.size() >= kPacketBlockBytes) out->writePending();
    out->note(ref.area, ref.message, ref.kill);
    out->fileLines.insert(out->fileLines.end(), fileLines.begin(), fileLines.end());
  }

  Outgoing* outgoingFor(const Peer& peer, Flavour flavour) {
    auto key = std::make_pair(peer.number, int(flavour));
    auto found = outgoing_.find(key);
    if (found != outgoing_.end()) return found->second.get();
    auto place = outboundPlace(base_, peer.record.address);
    if (!place) {
      tell("no outbound directory for " + msgbase::formatCompactAddress(peer.record.address));
      return nullptr;
    }
    auto out = std::make_unique<Outgoing>(Outgoing{&peer, flavour, *place, "", {}, {}, {}, 0, 0, true, {}});
    // Never the name of a packet a stopped run left unfinished.
    do out->partial = place->directory + format("%08x.pkt", packetStamp());
    while (platform::fileExists(out->partial + ".part") || platform::fileExists(sentMarksPath(out->partial)));
    out->file = platform::File::openHost(out->partial + ".part", platform::FileMode::create);
    // A packet carries the packet password: for the user's eyes only.
    out->file.restrictToOwner();
    if (!out->file) {
      tell("cannot write a packet for " + msgbase::formatCompactAddress(peer.record.address) +
           "; its mail stays for the next run");
      return nullptr;
    }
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
    header.password = packetPassword(peer);
    uint8_t headerBytes[kPacketHeaderSize];
    encodePacketHeader(header, headerStyleFor(peer), headerBytes);
    // A block and the longest message that can go over it.
    out->pending.reserve(kPacketBlockBytes + msgbase::kTextBufferSize + 4096);
    out->pending.assign(reinterpret_cast<const char*>(headerBytes), sizeof headerBytes);
    return outgoing_.emplace(key, std::move(out)).first->second.get();
  }

  // A stem for packet and bundle names, unique within the run.
  uint32_t packetStamp() { return uint32_t(std::time(nullptr)) + stampOffset_++; }

  // Ends every packet, puts it where the mailer takes it, and marks its messages.
  void finishAll() {
    for (auto& [key, out] : outgoing_) {
      bool sendable = std::none_of(out->messages.begin(), out->messages.end(),
                                   [this](const SentMark& r) { return unsendableAreas_.count(r.area); });
      if (!sendable) platform::removeHost(out->partial + ".part");
      if (!sendable || !finish(*out)) {
        summary_.failed += out->messageCount;
        summary_.messages -= out->messageCount;
        continue;
      }
      ++summary_.packets;
    }
  }

  // A failure that leaves mail for the next run: logged and said.
  void tell(const std::string& text) {
    msgbase::logLine(base_, '!', text, 3);
    std::fprintf(base_.err, "quorvex export: %s\n", text.c_str());
  }

  // Ends the packet and hands it to the placing (packet_placing.h); true
  // when it was placed and its messages marked.
  bool finish(Outgoing& out) {
    appendPacketEnd(out.pending);
    out.writePending();
    bool ok = out.ok && out.file.sync();
    ok = out.file.close() && ok;
    if (!ok) {
      platform::removeHost(out.partial + ".part");
      tell("cannot write the packet for " + msgbase::formatCompactAddress(out.peer->record.address) + "; its mail stays for the next run");
      return false;
    }
    FinishedPacket packet{out.peer, out.flavour, out.place, out.partial, std::move(out.messages), out.fileLines};
    return placePacket(placing_, packet);
  }

  void showProgress() {
    if (settings_.progress && summary_.messages % 500 == 0) std::fprintf(base_.err, "\rexport: %d", summary_.messages);
  }

  Base& base_;
  ExportSettings settings_;
  std::vector<Peer> peers_;
  MsgIdSerials serials_;
  PacketPlacing placing_;
  std::vector<std::pair<int, msgbase::EncodedRecord>> newMsgids_;  // of the area being read, not stored yet
  size_t newMsgidBytes_ = 0;   // the storage their records take
  bool storedMsgids_ = false;  // some were stored in the area being read
  size_t msgidBytesWritten_ = 0;  // since the disk was last asked to take them
  std::set<int> unsendableAreas_;  // areas whose MSGIDs could not be stored
  std::map<std::pair<int, int>, std::unique_ptr<Outgoing>> outgoing_;
  SentMarks requestMarks_;  // file requests written into their request files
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
  std::string text = format("areas %d, messages out %d, packets %d, unrouted %d, failed %d", s.areas, s.messages,
                            s.packets, s.unrouted, s.failed);
  if (!s.held.empty()) {
    text += format(", held %zu (", s.held.size());
    for (size_t i = 0; i < s.held.size(); ++i) text += (i ? "; " : "") + s.held[i];
    text += ")";
  }
  return text;
}

}  // namespace exchange
