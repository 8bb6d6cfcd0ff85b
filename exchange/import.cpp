#include "exchange/import.h"

#include <sys/file.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "exchange/bundle.h"
#include "exchange/charset.h"
#include "exchange/host_files.h"
#include "exchange/packet.h"
#include "exchange/packet_address.h"
#include "exchange/peers.h"
#include "exchange/import_journal.h"
#include "exchange/import_replies.h"
#include "exchange/import_message.h"
#include "msgbase/base.h"
#include "msgbase/control_lines.h"
#include "msgbase/log.h"
#include "msgbase/message_index.h"
#include "msgbase/open_area.h"
#include "msgbase/pointers.h"
#include "platform/ascii_case.h"
#include "platform/dos_path.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/program_exit.h"

namespace exchange {

namespace fs = std::filesystem;
using msgbase::Base;
using platform::format;

namespace {

constexpr const char* kWorkDirectory = ".toss";

// The inbound's import lock (`inbound` ends in "/"), held while the file
// stays open; nothing when another process holds it.
std::optional<platform::File> lockInbound(const std::string& inbound) {
  platform::File lock = platform::File::openHost(inbound + kWorkDirectory + ".lock", platform::FileMode::append);
  if (!lock || ::flock(::fileno(lock.stream()), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  return lock;
}

// The host path of the inbound, ending in "/"; empty when none is set.
std::string inboundOf(Base& base) {
  const std::string inboundDos = base.node.inboundDir.str();
  if (inboundDos.empty()) return "";
  std::string inbound = platform::hostPath(inboundDos);
  if (!inbound.empty() && inbound.back() != '/') inbound += '/';
  return inbound;
}

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A bundle's name: eight characters, a dot, a day of the week and a digit or letter.
bool isBundleName(const std::string& name) {
  static const char* const kDays[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::string upper = platform::upperAscii(name);
  if (upper.size() != 12 || upper[8] != '.') return false;
  const std::string day = upper.substr(9, 2);
  char last = upper[11];
  bool digit = (last >= '0' && last <= '9') || (last >= 'A' && last <= 'Z');
  return digit && std::any_of(std::begin(kDays), std::end(kDays), [&](const char* d) { return day == d; });
}

bool startsWithZipSignature(const std::string& path) {
  platform::File file = platform::File::openHost(path, platform::FileMode::read);
  char head[2] = {};
  return file && file.readExact(head, 2) && head[0] == 'P' && head[1] == 'K';
}

PacketReader fileReader(platform::File& file) {
  return PacketReader([&file](uint8_t* data, size_t size) { return file.read(data, size); });
}

class Importer {
 public:
  Importer(Base& base, const ImportSettings& settings)
      : base_(base), settings_(settings), peers_(loadPeers(base)), areas_(loadAreaDirectory(base)) {}

  ImportSummary run() {
    std::string inboundDos = base_.node.inboundDir.str();
    if (inboundDos.empty())
      throw platform::ProgramExit(1, "quorvex import: no inbound directory is set; set it with quorvex setinbound\n");
    inbound_ = platform::hostPath(inboundDos);
    if (!fs::is_directory(inbound_))
      throw platform::ProgramExit(1, format("quorvex import: the inbound directory %s does not exist\n", inbound_.c_str()));
    if (inbound_.back() != '/') inbound_ += '/';
    work_ = inbound_ + kWorkDirectory + "/";
    // One import at a time on an inbound; the lock goes with the process, however it ends.
    std::optional<platform::File> lock = lockInbound(inbound_);
    if (!lock)
      throw platform::ProgramExit(
          1, "quorvex import: another import is working on this inbound; nothing was done, try again later\n");
    std::error_code error;
    fs::create_directories(work_, error);
    processWorkDirectory();  // what a stopped run left
    takeInbound();
    processWorkDirectory();
    summary_.areas = int(touched_.size());
    return summary_;
  }

 private:
  // Moves the packets and bundles of the inbound into the work directory, oldest first.
  void takeInbound() {
    struct Item {
      fs::file_time_type time;
      std::string name;
    };
    std::vector<Item> items;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(inbound_, error)) {
      if (!e.is_regular_file(error) || e.is_symlink(error)) continue;
      std::string name = e.path().filename().string();
      bool packet = isPacketName(name);
      bool bundle = !packet && isBundleName(name) && startsWithZipSignature(e.path().string());
      if (packet || bundle) items.push_back({e.last_write_time(error), name});
    }
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.time != b.time ? a.time < b.time : a.name < b.name; });
    int sequence = nextSequence();
    for (const Item& item : items) {
      std::string target = work_ + format("%08d-", sequence++) + item.name;
      if (!platform::renameHost(inbound_ + item.name, target))
        leftForNextRun("cannot take " + item.name + " from the inbound; it stays there for the next run");
    }
  }

  int nextSequence() {
    int highest = 0;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(work_, error))
      highest = std::max(highest, int(platform::leadingNumber(e.path().filename().string())));
    return highest + 1;
  }

  std::vector<std::string> sortedEntries(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(directory, error))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  void processWorkDirectory() {
    for (const std::string& name : sortedEntries(work_)) {
      const std::string path = work_ + name;
      std::error_code error;
      if (!fs::exists(path, error)) continue;  // removed while handling an earlier entry
      if (endsWith(name, ".d")) {
        removeTree(path);  // an unpacking that was stopped: it starts again from the bundle
      } else if (endsWith(name, ".x")) {
        // The bundle goes before its packets are imported: left beside them, it would be imported again.
        if (removeTree(path.substr(0, path.size() - 2)))
          importUnpacked(path + "/", name.substr(0, name.size() - 2));
        else
          leftForNextRun("cannot remove " + displayName(name.substr(0, name.size() - 2)) +
                         " once unpacked; its packets wait for the next run");
      } else if (endsWith(name, ".progress")) {
        if (!fs::exists(path.substr(0, path.size() - 9), error)) removeTree(path);
      } else if (isPacketName(name)) {
        importPacket(path, displayName(name));
      } else if (fs::is_regular_file(path, error) && isBundleName(displayName(name))) {
        // One whose packets took its place already goes with them (the ".x" entry after it).
        if (!fs::exists(path + ".x", error)) unpackBundle(path, name);
      }
    }
  }

  // The name a file had in the inbound, without its sequence number.
  static std::string displayName(const std::string& workName) {
    size_t dash = workName.find('-');
    return dash == std::string::npos ? workName : workName.substr(dash + 1);
  }

  void unpackBundle(const std::string& path, const std::string& name) {
    const std::string partial = path + ".d/";
    std::error_code error;
    removeTree(partial);
    fs::create_directories(partial, error);
    ExtractedBundle extracted = extractPackets(path, partial);
    if (!extracted.ok) {
      removeTree(partial);
      // A bundle that could not be written out is no damaged bundle: it stays for the next run.
      if (extracted.ioFailed)
        leftForNextRun(displayName(name) + ": " + extracted.error + "; the bundle stays for the next run");
      else
        setAside(path, displayName(name), extracted.error);
      return;
    }
    if (extracted.packets.empty()) {
      // Nothing of it would be imported: removed, it would be lost.
      removeTree(partial);
      setAside(path, displayName(name), "it holds no packet");
      return;
    }
    if (extracted.skipped)
      msgbase::logLine(base_, ' ', format("%s: %d members that are not packets left out", displayName(name).c_str(),
                                          extracted.skipped), 3);
    // The complete set of packets takes the place of the bundle.
    if (!platform::renameHost(partial.substr(0, partial.size() - 1), path + ".x")) {
      removeTree(partial);
      leftForNextRun(displayName(name) + ": cannot put its packets in its place; the bundle stays for the next run");
      return;
    }
    if (!removeTree(path)) {
      leftForNextRun("cannot remove " + displayName(name) + " once unpacked; its packets wait for the next run");
      return;
    }
    importUnpacked(path + ".x/", name);
  }

  void importUnpacked(const std::string& directory, const std::string& bundleName) {
    for (const std::string& name : sortedEntries(directory)) {
      if (!isPacketName(name)) continue;
      importPacket(directory + name, displayName(bundleName) + "/" + name);
    }
    // Progress files of packets already removed go with the directory.
    bool packetsLeft = false;
    for (const std::string& name : sortedEntries(directory)) packetsLeft |= isPacketName(name);
    if (!packetsLeft) removeTree(directory);
  }

  void setAside(const std::string& path, const std::string& shownName, const std::string& reason) {
    std::string base = inbound_ + fs::path(shownName).filename().string() + ".bad";
    std::string target = base;
    std::error_code error;
    for (int n = 1; fs::exists(target, error); ++n) target = base + "." + std::to_string(n);
    if (!platform::renameHost(path, target)) {
      leftForNextRun(shownName + " cannot be set aside (" + reason + "); it stays for the next run");
      return;
    }
    removeTree(ImportJournal::pathOf(path));
    ++summary_.aside;
    std::string text = format("%s set aside as %s: %s", shownName.c_str(), fs::path(target).filename().c_str(),
                              reason.c_str());
    msgbase::logLine(base_, '!', text, 3);
    std::fprintf(base_.err, "quorvex import: %s\n", text.c_str());
  }

  // The text of a refusal, logged and said; the caller leaves the work for the next run.
  void tellRefusal(const std::string& text) {
    msgbase::logLine(base_, '!', text, 3);
    std::fprintf(base_.err, "quorvex import: %s\n", text.c_str());
  }

  // Something could not be done now and stays for the next run: counted, logged and said.
  void leftForNextRun(const std::string& text) {
    ++summary_.failed;
    tellRefusal(text);
  }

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
    if (!expected.empty() && !passwordsMatch(expected, header.password)) return "wrong packet password";
    PackedMessage m;
    while (reader.next(m)) {
      if (areas_.bad < 0 && prepareMessage(base_, areas_, header, *sender, m).area < 0)
        return "it holds mail for no area of this base, and there is no " + std::string(kBadMailTag) + " area";
    }
    unreadable = file.readFailed();
    if (unreadable) return "it cannot be read";
    if (reader.error() != PacketError::none)
      return format("%s (at byte %llu)", packetErrorText(reader.error()), (unsigned long long)reader.offset());
    return "";
  }

  AreaReplies& repliesOf(int area) {
    auto found = replies_.find(area);
    if (found != replies_.end()) return found->second;
    return replies_.emplace(area, AreaReplies::read(base_, area)).first->second;
  }

  void importPacket(const std::string& path, const std::string& shownName) {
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
      // ones the append takes, so no other program may append in between.
      const int lockedArea = resumingHere && part == resume->part && resume->area >= 0 ? resume->area : p.area;
      msgbase::Result<msgbase::BaseLock> areaLock = msgbase::lockArea(base_, lockedArea);
      if (!areaLock) {
        tellRefusal(areaLock.refusal().text);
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
  std::vector<Peer> peers_;
  AreaDirectory areas_;
  std::map<int, msgbase::OpenArea> held_;
  std::map<int, AreaReplies> replies_;
  std::set<int> touched_;
  ImportSummary summary_;
  std::string inbound_, work_;
};

}  // namespace

ImportSummary importMail(Base& base, const ImportSettings& settings) {
  ImportSummary summary = Importer(base, settings).run();
  if (settings.progress && summary.messages >= 500) std::fprintf(base.err, "\r");
  return summary;
}

std::string importSummaryText(const ImportSummary& s) {
  return format("areas %d, messages in %d, dupes %d, bad %d, packets %d, aside %d", s.areas, s.messages, s.dupes,
                s.bad, s.packets, s.aside);
}

bool importUnfinished(Base& base) {
  const std::string inbound = inboundOf(base);
  if (inbound.empty()) return false;
  std::error_code error;
  const std::string work = inbound + kWorkDirectory;
  return fs::is_directory(work, error) && !fs::is_empty(work, error);
}

std::optional<platform::File> holdImportLock(Base& base) {
  const std::string inbound = inboundOf(base);
  std::error_code error;
  if (inbound.empty() || !fs::is_directory(inbound, error)) return platform::File();
  return lockInbound(inbound);
}

}  // namespace exchange
