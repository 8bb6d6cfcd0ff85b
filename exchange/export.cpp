#include "exchange/export.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "exchange/bundle.h"
#include "exchange/charset.h"
#include "exchange/control_lines.h"
#include "exchange/msgid.h"
#include "exchange/outbound.h"
#include "exchange/peers.h"
#include "exchange/sent_marks.h"
#include "msgbase/area_address.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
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
      : base_(base), settings_(settings), peers_(loadPeers(base)), serials_(base) {}

  ExportSummary run() {
    finishStopped();
    for (int area = 0; area < base_.node.areaCount; ++area) exportArea(area);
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
    msgbase::Result<msgbase::OpenArea> reader = msgbase::OpenArea::open(base_, area);
    if (!reader) return;
    reader->guardAgainstDamage();
    const int count = reader->openFiles() ? reader->messageCount() : 0;
    bool any = false;
    for (int n = 0; n < count; ++n) {
      msgbase::Result<CompleteMessage> m = reader->storedMessage(n);
      if (!m || !isNewLocalMail(*m)) continue;
      if (!giveMsgid(n, *m, aka)) {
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
  }

  // A message whose MSGID cannot be stored does not go out: a copy sent
  // again later would carry another one. The MSGIDs are on the disk before
  // the packets that carry them.
  void storeNewMsgids(msgbase::OpenArea& files) {
    if (newMsgids_.empty()) return;
    const int area = files.number();
    const bool stored = bool(files.replaceTexts(newMsgids_));
    if (!files.flush() || !stored) {
      tell(format("area %d: cannot store the MSGIDs of its new messages; they stay for the next run", area));
      for (auto& [key, out] : outgoing_)
        for (MessageRef& r : out->messages)
          if (r.area == area) r.unsendable = true;
    }
    newMsgids_.clear();
  }

  // A message without a MSGID gets one in the base before it goes out: replies
  // to it then find it, and a run stopped before its packet is complete sends
  // it again under the same MSGID, which the other side takes for a dupe.
  bool giveMsgid(int n, CompleteMessage& m, const msgbase::AddressEntry& aka) {
    if (controlValue(m.text, "MSGID:")) return true;
    uint32_t serial = serials_.next();
    if (!serial) return false;
    m.text = "\x01MSGID: " + msgidValue(base_, aka, serial) + "\r" + m.text;
    // Too long for the base with the line: it goes out with it all the same.
    if (m.text.size() > msgbase::kMaxUnpackedText) return true;
    newMsgids_.emplace_back(n, msgbase::encodeRecord(m));  // stored once the area has been read
    return true;
  }

  bool exportNetmail(int area, int n, const CompleteMessage& m, const msgbase::AddressEntry& aka, bool kill) {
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
      tell("no outbound directory for " + addressText(peer.record.address));
      return nullptr;
    }
    auto out = std::make_unique<Outgoing>(Outgoing{&peer, flavour, *place, "", {}, {}, true});
    // Never the name of a packet a stopped run left unfinished.
    do out->partial = place->directory + format("%08x.pkt", packetStamp());
    while (platform::fileExists(out->partial + ".part") || platform::fileExists(sentMarksPath(out->partial)));
    out->file = platform::File::openHost(out->partial + ".part", platform::FileMode::create);
    if (!out->file) {
      tell("cannot write a packet for " + addressText(peer.record.address) + "; its mail stays for the next run");
      return nullptr;
    }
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
    header.password = packetPassword(peer);
    uint8_t headerBytes[kPacketHeaderSize];
    encodePacketHeader(header, headerStyleFor(peer), headerBytes);
    out->ok = out->file.write(headerBytes, sizeof headerBytes);
    return outgoing_.emplace(key, std::move(out)).first->second.get();
  }

  // A stem for packet and bundle names, unique within the run.
  uint32_t packetStamp() { return uint32_t(std::time(nullptr)) + stampOffset_++; }

  // Ends every packet, puts it where the mailer takes it, and marks its messages.
  void finishAll() {
    for (auto& [key, out] : outgoing_) {
      bool sendable = std::none_of(out->messages.begin(), out->messages.end(),
                                   [](const MessageRef& r) { return r.unsendable; });
      if (!sendable) platform::removeHost(out->partial + ".part");
      if (!sendable || !finish(*out)) {
        summary_.failed += int(out->messages.size());
        summary_.messages -= int(out->messages.size());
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

  // Places one finished packet and marks its messages (the steps of
  // sent_marks.h); true when all of it was done.
  bool finish(Outgoing& out) {
    const std::string part = out.partial + ".part";
    const std::string marksPath = sentMarksPath(out.partial);
    const std::string friendText = addressText(out.peer->record.address);
    std::string end;
    appendPacketEnd(end);
    bool ok = out.ok && out.file.write(end.data(), end.size()) && out.file.sync();
    ok = out.file.close() && ok;
    if (!ok) {
      platform::removeHost(part);
      tell("cannot write the packet for " + friendText + "; its mail stays for the next run");
      return false;
    }
    // The mailer may be sending this destination's files: they are changed only under its busy flag.
    BusyFlag busy(out.place, settings_.busyPatienceSeconds);
    SentMarks marks;
    for (const MessageRef& r : out.messages) marks.messages.push_back({r.area, r.message, r.kill});
    const bool bundled = !out.peer->record.packer.empty();
    std::optional<std::string> bundleName;
    if (bundled && busy.held()) bundleName = newBundleName(out.place.directory, packetStamp(), base_.now());
    if (bundleName) {
      marks.bundle = out.place.directory + *bundleName;
      marks.flow = out.place.directory + out.place.stem + "." + flowExtension(out.flavour);
    }
    if (!busy.held() || (bundled && !bundleName) || !writeSentMarks(marksPath, marks)) {
      platform::removeHost(part);
      tell(!busy.held() ? friendText + " is busy; its mail stays for the next run"
                        : "cannot place the packet for " + friendText + "; its mail stays for the next run");
      return false;
    }
    const bool placed = bundled ? placeBundle(out, marks, part) : placeRawPacket(out, part);
    if (!placed) {
      // Nothing was placed: the note goes once the packet has.
      if (platform::removeHost(part) || !platform::fileExists(part)) platform::removeHost(marksPath);
      tell("cannot place the packet for " + friendText + "; its mail stays for the next run");
      return false;
    }
    if (bundled && !appendFlowLine(marks.flow, marks.bundle)) {
      tell("cannot list the bundle for " + friendText + " in its flow file; the next export lists it");
      return false;
    }
    if (!applyMarks(marks)) return false;
    platform::removeHost(marksPath);  // else the next run sets the marks again, which changes nothing
    msgbase::logLine(base_, ' ', format("%zu messages for %s", out.messages.size(), friendText.c_str()), 3);
    return true;
  }

  // Marks the messages of a placed packet Sent, and deletes those with Kill/sent.
  bool applyMarks(const SentMarks& marks) {
    std::map<int, std::vector<int>> sent, killed;
    for (const SentMark& m : marks.messages) {
      sent[m.area].push_back(m.message);
      if (m.kill) killed[m.area].push_back(m.message);
    }
    bool ok = true;
    for (auto& [area, messages] : sent) {
      // The status bit is the base's own mark of an exported message; the headers stay as written.
      if (!setStatusBits(area, messages, msgbase::kStatusSent)) {
        tell(format("cannot mark the messages of area %d as sent; the next export marks them", area));
        ok = false;
      }
    }
    for (auto& [area, messages] : killed)
      if (!setStatusBits(area, messages, msgbase::kStatusDeleted)) {
        tell(format("cannot delete the sent messages of area %d; the next export deletes them", area));
        ok = false;
      }
    return ok;
  }

  bool setStatusBits(int area, const std::vector<int>& messages, uint16_t bits) {
    msgbase::Result<msgbase::OpenArea> files = msgbase::OpenArea::open(base_, area);
    if (!files) return false;
    // The marks are on the disk once set: the files go without a second sync.
    const bool set = bool(files->setStatusBits(messages, bits));
    return files->flush(false) && set;
  }

  // Finishes what a stopped export left in the outbound of each friend: see sent_marks.h.
  void finishStopped() {
    for (const Peer& peer : peers_) {
      std::optional<OutboundPlace> place = outboundPlace(base_, peer.record.address, false);
      if (!place) continue;
      // A busy flag that a stopped run left is taken over, and so goes.
      if (platform::fileExists(place->directory + place->stem + ".bsy")) BusyFlag(*place, 0);
      std::vector<std::string> notes, partial;
      std::error_code error;
      for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(place->directory, error)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 9 && name.ends_with(".pkt.sent")) notes.push_back(e.path().string());
        if (name.ends_with(".part") || name.ends_with(".part.m")) partial.push_back(e.path().string());
      }
      std::sort(notes.begin(), notes.end());
      for (const std::string& note : notes) finishStopped(*place, note);
      // What a stopped run was writing and never placed: packets without a
      // note, merged copies, bundles not renamed into place.
      for (const std::string& path : partial) {
        const std::string packet = path.substr(0, path.find(".part"));
        if (!platform::fileExists(sentMarksPath(packet))) platform::removeHost(path);
      }
    }
  }

  void finishStopped(const OutboundPlace& place, const std::string& note) {
    const std::string packet = note.substr(0, note.size() - 5);
    const std::string part = packet + ".part";
    const std::optional<SentMarks> marks = readSentMarks(note);
    if (platform::fileExists(part)) {
      // Nothing was placed: a bundle made of it is not listed yet.
      if (marks && !marks->bundle.empty() && platform::fileExists(marks->bundle) &&
          !flowLists(marks->flow, marks->bundle))
        platform::removeHost(marks->bundle);
      if (platform::removeHost(part)) platform::removeHost(note);
      return;
    }
    if (!marks) {
      // A note is whole before its packet goes: this one could not be read now.
      tell("cannot read " + note + "; the next export finishes it");
      ++summary_.failed;
      return;
    }
    if (!marks->bundle.empty() && platform::fileExists(marks->bundle) && !flowLists(marks->flow, marks->bundle)) {
      BusyFlag busy(place, settings_.busyPatienceSeconds);
      if (!busy.held() || !appendFlowLine(marks->flow, marks->bundle)) {
        tell("cannot list " + marks->bundle + " in its flow file; the next export lists it");
        ++summary_.failed;
        return;
      }
    }
    if (!applyMarks(*marks)) {
      ++summary_.failed;
      return;
    }
    platform::removeHost(note);
  }

  // Renames the packet into place; one still waiting there takes these
  // messages at its end, through a merged copy that is renamed over it.
  bool placeRawPacket(Outgoing& out, const std::string& part) {
    std::string target = out.place.directory + out.place.stem + "." + rawPacketExtension(out.flavour);
    if (!platform::fileExists(target)) return platform::renameHost(part, target);
    const std::string merged = part + ".m";
    if (!writeMerged(target, part, merged)) {
      platform::removeHost(merged);
      return false;
    }
    // The merged copy takes the packet's name first, so that the packet and
    // the waiting one are replaced by one rename.
    if (!platform::renameHost(merged, part)) {
      platform::removeHost(merged);
      return false;
    }
    return platform::renameHost(part, target);
  }

  // The waiting packet without its closing zeros, then the messages of ours and its end.
  static bool writeMerged(const std::string& waitingPath, const std::string& oursPath, const std::string& mergedPath) {
    platform::File waiting = platform::File::openHost(waitingPath, platform::FileMode::read);
    platform::File ours = platform::File::openHost(oursPath, platform::FileMode::read);
    if (!waiting || !ours) return false;
    const int64_t size = waiting.size();
    uint8_t tail[2] = {1, 1};
    if (size < int64_t(kPacketHeaderSize) + 2 || !waiting.seek(size - 2) || !waiting.readExact(tail, 2) ||
        tail[0] || tail[1] || !waiting.seek(0) || !ours.seek(int64_t(kPacketHeaderSize)))
      return false;
    platform::File merged = platform::File::openHost(mergedPath, platform::FileMode::create);
    if (!merged) return false;
    std::vector<char> block(64 * 1024);
    for (int64_t left = size - 2; left > 0;) {
      size_t got = waiting.read(block.data(), size_t(std::min<int64_t>(left, int64_t(block.size()))));
      if (got == 0 || !merged.write(block.data(), got)) return false;
      left -= int64_t(got);
    }
    while (size_t got = ours.read(block.data(), block.size()))
      if (!merged.write(block.data(), got)) return false;
    if (ours.readFailed()) return false;
    bool ok = merged.sync();
    return merged.close() && ok;
  }

  // Writes the bundle, then removes the packet it holds: from then on the
  // bundle is placed, and its flow line follows.
  bool placeBundle(Outgoing& out, const SentMarks& marks, const std::string& part) {
    const std::string member = std::filesystem::path(out.partial).filename().string();
    if (!writeZipBundle(marks.bundle, member, part)) return false;
    if (platform::removeHost(part)) return true;
    platform::removeHost(marks.bundle);
    return false;
  }

  void showProgress() {
    if (settings_.progress && summary_.messages % 500 == 0) std::fprintf(base_.err, "\rexport: %d", summary_.messages);
  }

  Base& base_;
  ExportSettings settings_;
  std::vector<Peer> peers_;
  MsgIdSerials serials_;
  std::vector<std::pair<int, msgbase::EncodedRecord>> newMsgids_;  // of the area being read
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
