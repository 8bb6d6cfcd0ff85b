#include "exchange/import_packet.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "exchange/charset.h"
#include "exchange/import_journal.h"
#include "exchange/import_message.h"
#include "exchange/new_area.h"
#include "exchange/import_replies.h"
#include "exchange/packet.h"
#include "exchange/packet_address.h"
#include "exchange/peers.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/log.h"
#include "msgbase/net_address.h"
#include "msgbase/open_area.h"
#include "msgbase/pointers.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace exchange {

using msgbase::Base;
using platform::format;

namespace {

PacketReader fileReader(platform::File& file) {
  return PacketReader([&file](uint8_t* data, size_t size) { return file.read(data, size); });
}

}  // namespace

void tellImportRefusal(Base& base, const std::string& text) {
  msgbase::logLine(base, '!', text, 3);
  std::fprintf(base.err, "quorvex import: %s\n", text.c_str());
}

void leaveForNextRun(Base& base, ImportSummary& summary, const std::string& text) {
  ++summary.failed;
  summary.left.push_back(text);
  tellImportRefusal(base, text);
}

struct PacketImporter::State {
  State(Base& base, const ImportSettings& settings, ImportSummary& summary, SetAside setAside)
      : base_(base),
        settings_(settings),
        summary_(summary),
        setAside_(std::move(setAside)),
        peers_(loadPeers(base)),
        areas_(loadAreaDirectory(base)) {}

  void setAside(const std::string& path, const std::string& shownName, const std::string& reason) {
    setAside_(path, shownName, reason);
  }
  void tellRefusal(const std::string& text) { tellImportRefusal(base_, text); }
  void leftForNextRun(const std::string& text) { leaveForNextRun(base_, summary_, text); }

  const Peer* senderOf(const PacketHeader& header) {
    if (const Peer* exact = peerAt(peers_, header.orig)) return exact;
    if (header.orig.zone != 0) return nullptr;
    for (const Peer& p : peers_) {
      msgbase::NetAddress a = p.record.address;
      a.zone = 0;
      if (a == header.orig) return &p;
    }
    return nullptr;
  }

  // Checks a whole packet before anything of it is stored; the reason it is
  // refused, or empty. `unreadable` tells a file that could not be read (it
  // stays for the next run) from a packet that is refused.
  std::string refusal(const std::string& path, PacketHeader& header, const Peer*& sender, bool& unreadable) {
    platform::File file = platform::File::openHost(path, platform::FileMode::read);
    unreadable = !file;
    if (!file) return "it cannot be opened";
    PacketReader reader = fileReader(file);
    const bool headerRead = reader.readHeader(header);
    unreadable = file.readFailed();
    if (unreadable) return "it cannot be read";
    if (!headerRead) return packetErrorText(reader.error());
    if (!packetIsForUs(base_, header))
      return "it is addressed to " + msgbase::formatCompactAddress(header.dest) + ", not to us";
    sender = senderOf(header);
    if (!sender) return "it comes from " + msgbase::formatCompactAddress(header.orig) + ", which is not a friend";
    std::string expected = packetPassword(*sender);
    if (!expected.empty() && !passwordsMatch(expected, header.password))
      return "wrong packet password (from " + msgbase::formatCompactAddress(header.orig) + ")";
    PackedMessage m;
    while (reader.next(m)) {
      if (areas_.bad >= 0) continue;
      const PreparedMessage p = prepareMessage(base_, areas_, header, *sender, m);
      if (p.area < 0 && p.newArea.empty())
        return "it holds mail for no area of this base, and there is no " + std::string(kBadMailTag) + " area";
    }
    unreadable = file.readFailed();
    if (unreadable) return "it cannot be read";
    if (reader.error() != PacketError::none)
      return format("%s (at byte %llu)", packetErrorText(reader.error()), (unsigned long long)reader.offset());
    return "";
  }

  // Makes the echomail area of `tag` for mail from `sender`; false when it
  // cannot be made now (the message then goes where it would without).
  bool makeArea(const std::string& tag, const Peer& sender) {
    areaLock_.release();  // the tables' lock comes before any area's
    msgbase::Result<EchoArea> area = echoAreaFor(base_, tag, sender.number);
    if (!area) {
      tellRefusal(format("no area made for %s: %s", tag.c_str(), area.refusal().text.c_str()));
      return false;
    }
    areas_.echomailByTag[tag] = area->area;
    if (area->made) {
      summary_.madeAreas.push_back(format("area %d made for %s", area->area, tag.c_str()));
      msgbase::logLine(base_, ' ', format("area %d made for %s, from %s", area->area, tag.c_str(),
                                          msgbase::formatCompactAddress(sender.record.address).c_str()), 3);
    }
    return true;
  }

  AreaReplies& repliesOf(int area) {
    auto found = replies_.find(area);
    if (found != replies_.end()) return found->second;
    return replies_.emplace(area, AreaReplies::read(base_, area)).first->second;
  }

  void importPacket(const std::string& path, const std::string& shownName) {
    storePacket(path, shownName);
    areaLock_.release();
  }

  void storePacket(const std::string& path, const std::string& shownName) {
    PacketHeader header;
    const Peer* sender = nullptr;
    bool unreadable = false;
    std::string why = refusal(path, header, sender, unreadable);
    if (unreadable) {
      leftForNextRun(shownName + ": " + why + "; it stays for the next run");
      return;
    }
    if (!why.empty()) {
      setAside(path, shownName, why);
      return;
    }
    ImportJournal journal(path);
    if (!journal.isOpen()) {
      leftForNextRun("cannot write the journal of " + shownName + "; it stays for the next run");
      return;
    }
    const std::optional<JournalRecord> resume = journal.last();
    platform::File file = platform::File::openHost(path, platform::FileMode::read);
    if (!file) {
      leftForNextRun(shownName + ": it cannot be opened; it stays for the next run");
      return;
    }
    PacketReader reader = fileReader(file);
    reader.readHeader(header);
    PackedMessage m;
    int stored = 0;
    for (uint32_t ordinal = 0; reader.next(m); ++ordinal) {
      if (resume && ordinal < resume->message) continue;
      PreparedMessage p = prepareMessage(base_, areas_, header, *sender, m);
      if (!p.newArea.empty() && makeArea(p.newArea, *sender)) p = prepareMessage(base_, areas_, header, *sender, m);
      if (!storeMessage(p, ordinal, resume, journal, stored)) {
        flushHeld();
        leftForNextRun(shownName + ": a message could not be stored; it stays for the next run");
        return;
      }
    }
    if (reader.error() != PacketError::none || file.readFailed()) {
      // Read whole by the check a moment ago: the file could not be read again.
      flushHeld();
      leftForNextRun(shownName + ": it cannot be read to the end; it stays for the next run");
      return;
    }
    if (!flushHeld() || !syncJournal()) {
      leftForNextRun("cannot flush the base after " + shownName + "; the packet stays for the next run");
      return;
    }
    // The journal goes only with its packet: a packet left in place is
    // resumed from it, past the messages it stored.
    if (!platform::removeHost(path)) {
      leftForNextRun("cannot remove " + shownName + " after tossing it; the next run finishes it");
      return;
    }
    journal.remove();  // one without its packet is removed by the next run
    ++summary_.packets;
    msgbase::logLine(base_, ' ', format("Tossed %s from %s: %d messages", shownName.c_str(),
                                        msgbase::formatCompactAddress(header.orig).c_str(), stored), 3);
  }

  // Stores the parts of a message unless its journal says they are done; false when one cannot be stored.
  bool storeMessage(PreparedMessage& p, uint32_t ordinal, const std::optional<JournalRecord>& resume,
                    ImportJournal& journal, int& stored) {
    if (p.area < 0) return false;  // ruled out by the check of the whole packet
    for (uint16_t part = 0; part < p.parts.size(); ++part) {
      bool resumingHere = resume && resume->message == ordinal;
      if (resumingHere && part < resume->part) continue;
      // The number and text position noted in the run's journal must be the
      // ones the append takes, so no other program may append in between. The
      // lock is kept across the run of messages for one area.
      const int lockedArea = resumingHere && part == resume->part && resume->area >= 0 ? resume->area : p.area;
      if (msgbase::Outcome locked = areaLock_.hold(base_, lockedArea); !locked) {
        tellRefusal(locked.refusal().text);
        return false;
      }
      msgbase::OpenArea* lockedFiles = heldArea(lockedArea);
      const msgbase::Result<msgbase::OpenArea::AppendPosition> held =
          lockedFiles ? lockedFiles->appendPosition() : msgbase::Result<msgbase::OpenArea::AppendPosition>(
                                                            msgbase::refusal(msgbase::Status::noSuchArea, "it does not exist"));
      if (!held) {
        tellRefusal(format("area %d: %s", lockedArea, held.refusal().text.c_str()));
        return false;
      }
      if (resumingHere && part == resume->part) {
        if (resume->area < 0) return true;  // a dupe
        // The part is stored when its number holds it. Other messages may
        // have been stored since a failed store (by the rest of that run, or
        // by another program): then it is stored again at the end; only a
        // text record that nothing indexes yet is written over.
        if (lockedFiles->holds(resume->number, resume->textOffset, msgbase::encodeRecord(p.parts[part]))) {
          if (!afterStore(p, part, resume->area, resume->number, true)) return false;
          continue;
        }
        if (held->count == resume->number) lockedFiles->rewindText(resume->textOffset);
      }
      AreaReplies& replies = repliesOf(p.area);
      if (part == 0 && !p.msgid.empty() && replies.holdsMsgid(p.msgid)) {
        if (!journal.record({ordinal, 0, -1, 0})) return false;
        ++summary_.dupes;
        return true;
      }
      if (part == 0 && !p.msgid.empty() && replies.incomplete()) {
        // Stored now, it might be stored twice.
        tellRefusal(format("area %d: a message of it cannot be read, so a dupe cannot be told", p.area));
        return false;
      }
      msgbase::CompleteMessage& message = p.parts[part];
      msgbase::OpenArea* area = heldArea(p.area);
      // Where the part goes, as the journal notes it, taken after the rewind.
      const msgbase::Result<msgbase::OpenArea::AppendPosition> place =
          area ? area->appendPosition() : msgbase::Result<msgbase::OpenArea::AppendPosition>(
                                              msgbase::refusal(msgbase::Status::noSuchArea, "it does not exist"));
      if (!place) {
        tellRefusal(format("area %d: %s", p.area, place.refusal().text.c_str()));
        return false;
      }
      if (part == 0) replies.linkNew(p.msgid, p.reply, message);
      if (!journal.record({ordinal, part, int16_t(p.area), int16_t(place->count), int32_t(place->nextTextOffset)}))
        return false;
      msgbase::AppendPlace at;
      at.noteInJournal = p.personal && part == 0;
      msgbase::Result<int> appended = area->append(msgbase::encodeRecord(message), at);
      if (!appended) {
        tellRefusal(areaRefusal(p.area, appended.refusal().text));
        return false;
      }
      afterStore(p, part, p.area, *appended, false);
      ++stored;
      showProgress();
    }
    return true;
  }

  // What follows a store: the links of the messages around it, the personal-mail
  // journal, the counts. Run again for the last message of a stopped run, so
  // every step here leaves things as they are when it was done already; false
  // when the personal-mail journal could not be written then.
  bool afterStore(const PreparedMessage& p, uint16_t part, int area, int number, bool again) {
    if (part == 0) {
      if (msgbase::OpenArea* files = heldArea(area)) repliesOf(area).noteStored(base_, *files, p.msgid, p.reply, number);
      // The store notes mail for our users in the personal-mail journal last;
      // a run stopped just before that notes it now.
      if (again && p.personal && !lastJournalEntryIs(area, number)) {
        if (msgbase::Outcome noted = msgbase::appendJournalRecord(base_, p.parts[0].toName, area, number); !noted) {
          tellRefusal(noted.refusal().text);
          return false;
        }
      }
      ++summary_.messages;
      if (p.bad) {
        ++summary_.bad;
        msgbase::logLine(base_, ' ', format("bad mail: %s", p.reason.c_str()), 3);
      }
      if (p.standIns)
        msgbase::logLine(base_, ' ', format("message %d of area %d: %zu characters shown as \"%c\"", number, area,
                                            p.standIns, kStandIn), 3);
    }
    touched_.insert(area);
    return true;
  }

  // The area's handle, its files held open for appends until flushHeld();
  // nothing for an area that does not exist.
  msgbase::OpenArea* heldArea(int area) {
    auto found = held_.find(area);
    if (found != held_.end()) return &found->second;
    // Few areas are open at once; an import into very many areas closes some.
    if (held_.size() >= 64) flushHeld(false);
    msgbase::Result<msgbase::OpenArea> opened = msgbase::OpenArea::open(base_, area);
    if (!opened) return nullptr;
    opened->guardAgainstDamage();
    return &held_.emplace(area, std::move(opened).value()).first->second;
  }

  // Puts every held area's files on the disk (unless `toDisk` is false) and
  // closes them; false when a write failed.
  bool flushHeld(bool toDisk = true) {
    bool ok = true;
    for (auto& [number, area] : held_) ok = area.flush(toDisk) && ok;
    held_.clear();
    return ok;
  }

  // A refusal of the base about an area, named once.
  static std::string areaRefusal(int area, const std::string& text) {
    const std::string name = format("area %d", area);
    return text.starts_with(name) ? text : name + ": " + text;
  }

  bool lastJournalEntryIs(int area, int number) {
    msgbase::DestPtrReader reader(base_);
    msgbase::DestPtrRecord record, last;
    bool any = false;
    while (reader.next(record)) {
      last = record;
      any = true;
    }
    return any && last.area == area && last.message == number;
  }

  // Puts the personal-mail journal on the disk.
  bool syncJournal() {
    const std::string name = msgbase::destPtrFileName(base_);
    platform::File journal = platform::File::open(name, platform::FileMode::read);
    if (!journal) return !platform::fileExists(name);
    return journal.sync();
  }

  void showProgress() {
    if (settings_.progress && summary_.messages % 500 == 0) std::fprintf(base_.err, "\rimport: %d", summary_.messages);
  }

  Base& base_;
  ImportSettings settings_;
  ImportSummary& summary_;
  SetAside setAside_;
  std::vector<Peer> peers_;
  AreaDirectory areas_;
  std::map<int, msgbase::OpenArea> held_;
  msgbase::AreaRunLock areaLock_;
  std::map<int, AreaReplies> replies_;
  std::set<int> touched_;
};

PacketImporter::PacketImporter(Base& base, const ImportSettings& settings, ImportSummary& summary, SetAside setAside)
    : state_(std::make_unique<State>(base, settings, summary, std::move(setAside))) {}

PacketImporter::~PacketImporter() = default;

void PacketImporter::importPacket(const std::string& path, const std::string& shownName) {
  state_->importPacket(path, shownName);
}

int PacketImporter::areasTouched() const { return int(state_->touched_.size()); }

}  // namespace exchange
