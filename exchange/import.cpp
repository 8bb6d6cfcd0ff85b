#include "exchange/import.h"

#include <sys/file.h>
#include <sys/statvfs.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "exchange/arrived_files.h"
#include "exchange/bundle.h"
#include "exchange/host_files.h"
#include "exchange/import_journal.h"
#include "exchange/import_packet.h"
#include "exchange/inbound_names.h"
#include "exchange/packet.h"
#include "msgbase/attached_files.h"
#include "msgbase/base.h"
#include "msgbase/log.h"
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
// Beside a bundle of the work directory that filled the disk as it was unpacked.
constexpr const char* kFullMark = ".full";
// In the work directory: the files moved to the attach directory that no message told of yet.
constexpr const char* kArrivalList = "arrived";
constexpr const char* kPlaceEnding = ".at";  // beside it: where its message goes in the netmail area

// The inbound's import lock (`inbound` ends in "/"), held while the file
// stays open; nothing when another process holds it, or when the lock file
// cannot be opened, which `problem` then tells in the system's words.
std::optional<platform::File> lockInbound(const std::string& inbound, std::string* problem = nullptr) {
  platform::File lock = platform::File::openHost(inbound + kWorkDirectory + ".lock", platform::FileMode::append);
  if (!lock) {
    if (problem) *problem = std::strerror(errno);
    return std::nullopt;
  }
  if (::flock(::fileno(lock.stream()), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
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

// Whether the file begins as a ZIP archive does; nothing when it cannot be read now.
std::optional<bool> startsWithZipSignature(const std::string& path) {
  platform::File file = platform::File::openHost(path, platform::FileMode::read);
  if (!file) return std::nullopt;
  char head[2] = {};
  const size_t got = file.read(head, 2);
  if (file.readFailed()) return std::nullopt;
  return got == 2 && head[0] == 'P' && head[1] == 'K';
}

// Room for the sequence number and the endings the work directory adds, within
// what one name of the file system may hold.
constexpr size_t kWorkNameRoom = 200;

class Importer {
 public:
  Importer(Base& base, const ImportSettings& settings)
      : base_(base),
        settings_(settings),
        packets_(base, settings, summary_,
                 [this](const std::string& path, const std::string& shownName, const std::string& reason) {
                   setAside(path, shownName, reason);
                 }) {}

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
    std::string problem;
    std::optional<platform::File> lock = lockInbound(inbound_, &problem);
    // No file handle left, no right to the lock file: no import runs, and nothing can be done.
    if (!lock && !problem.empty())
      throw platform::ProgramExit(1, format("quorvex import: the inbound's lock file cannot be opened (%s); nothing "
                                            "was done\n", problem.c_str()));
    if (!lock)
      throw platform::ProgramExit(
          1, "quorvex import: another import is working on this inbound; nothing was done, try again later\n");
    std::error_code error;
    fs::create_directories(work_, error);
    processWorkDirectory();  // what a stopped run left
    takeInbound();
    processWorkDirectory();
    deliverArrived();
    summary_.areas = packets_.areasTouched();
    return summary_;
  }

 private:
  // Moves the packets and bundles of the inbound into the work directory,
  // oldest first, sets aside what has a bundle's name and is no ZIP archive,
  // and notes the files that are no mail.
  void takeInbound() {
    struct Item {
      fs::file_time_type time;
      std::string name;      // in the inbound
      std::string original;  // the name it is imported under
    };
    std::vector<Item> items;
    std::error_code error;
    fs::directory_iterator entries(inbound_, error);
    if (error) {
      leftForNextRun("the inbound cannot be read (" + error.message() + "); everything in it stays for the next run");
      return;
    }
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
      if (error) break;
      const std::string name = entries->path().filename().string();
      const InboundKind kind = inboundKindOf(name);
      if (kind == InboundKind::own || kind == InboundKind::mailerPartial) continue;
      if (kind == InboundKind::setAside && !settings_.retry) continue;
      const fs::file_status status = entries->symlink_status(error);
      if (fs::is_directory(status)) continue;
      if (!fs::is_regular_file(status)) {
        leftForNextRun(shownFileName(name) + ": it is no plain file; it stays in the inbound");
        continue;
      }
      const std::string original = kind == InboundKind::setAside ? setAsideOriginal(name) : name;
      const InboundKind mail = inboundKindOf(original);
      if (mail == InboundKind::arrived) {
        arrived_.push_back(name);
        continue;
      }
      if (mail == InboundKind::bundle) {
        const std::optional<bool> zip = startsWithZipSignature(inbound_ + name);
        if (!zip) {
          leftForNextRun(shownFileName(name) + ": it cannot be read; it stays in the inbound for the next run");
          continue;
        }
        if (!*zip) {
          setAside(inbound_ + name, shownFileName(original), "it is no ZIP bundle");
          continue;
        }
      }
      items.push_back({entries->last_write_time(error), name, original});
    }
    if (error) leftForNextRun("the inbound cannot be read to its end (" + error.message() + "); the rest stays for the next run");
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.time != b.time ? a.time < b.time : a.name < b.name; });
    int sequence = nextSequence();
    for (const Item& item : items) {
      std::string target = work_ + format("%08d-", sequence++) + tailOf(item.original, kWorkNameRoom);
      if (!platform::renameHost(inbound_ + item.name, target))
        leftForNextRun("cannot take " + shownFileName(item.name) + " from the inbound; it stays there for the next run");
    }
  }

  // The files that are no mail go to the attach directory, and a message in
  // the netmail area says what came.
  void deliverArrived() {
    std::sort(arrived_.begin(), arrived_.end());
    for (const std::string& name : arrived_) {
      std::string why;
      if (deliver(inbound_ + name, name, why).empty())
        leftForNextRun(shownFileName(name) + ": it is no mail, and " + why + "; it stays in the inbound");
    }
    summary_.arrived += delivered_;
    if (delivered_) summary_.attachDirectory = msgbase::attachDirectory(base_);
    // What this run moved, and what a stopped one moved without saying so.
    const std::vector<ArrivedFile> told = readArrivals(arrivalList());
    if (told.empty()) return;
    if (const std::string refused = postArrivalNotice(base_, told, arrivalList() + kPlaceEnding); !refused.empty()) {
      tellImportRefusal(base_, "the message about the files that arrived is not written: " + refused);
    } else if (removeTree(arrivalList())) {
      removeTree(arrivalList() + kPlaceEnding);
    }
  }

  std::string arrivalList() const { return work_ + kArrivalList; }

  // Moves the file at `path` that arrived as `name` to the attach directory;
  // the path it is kept under, or empty with the reason.
  std::string deliver(const std::string& path, const std::string& name, std::string& why) {
    const std::string directory = msgbase::attachDirectory(base_) + "/";
    std::error_code error;
    if (!fs::is_directory(directory, error) && !fs::create_directories(directory, error)) {
      why = "the attach directory " + shownFileName(directory) + " cannot be made";
      return "";
    }
    std::string reason;
    const std::string kept = moveIntoDirectory(path, directory, name, reason, [&](const std::string& target) {
      return noteArrival(arrivalList(), {name, target});
    });
    if (kept.empty()) {
      why = "it cannot be moved to the attach directory (" + reason + ")";
      return "";
    }
    ++delivered_;
    msgbase::logLine(base_, ' ', format("%s arrived: kept as %s", shownFileName(name).c_str(),
                                        shownFileName(kept).c_str()), 3);
    return kept;
  }

  // A bundle that held more than packets is kept whole once its packets took
  // its place: in the attach directory, else in the inbound under a name that
  // is no bundle's, so that it is never imported again. False when it stays.
  bool keepBundle(const std::string& path, const std::string& shown) {
    const std::string name = displayName(fs::path(path).filename().string());
    std::string why;
    if (!deliver(path, name, why).empty()) return true;
    const std::string base = inbound_ + tailOf(name, kWorkNameRoom) + ".kept";
    std::string target = base;
    std::error_code error;
    for (int n = 1; fs::exists(target, error); ++n) target = base + "." + std::to_string(n);
    if (!platform::renameHost(path, target)) {
      leftForNextRun("cannot keep " + shown + " once unpacked; its packets wait for the next run");
      return false;
    }
    leftForNextRun(shown + ": it holds more than packets, and " + why + "; it is kept in the inbound as " +
                   shownFileName(fs::path(target).filename().string()));
    return true;
  }

  int nextSequence() {
    int highest = 0;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(work_, error))
      highest = std::max(highest, int(platform::leadingNumber(e.path().filename().string())));
    return highest + 1;
  }

  // The names in a directory of the work, sorted; one that cannot be listed
  // whole is said and counted, and what it holds waits for the next run.
  std::vector<std::string> sortedEntries(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
      names.push_back(entries->path().filename().string());
    if (error && error != std::errc::no_such_file_or_directory) {
      leftForNextRun("the work directory " + shownFileName(directory) + " cannot be read (" + error.message() +
                     "); what it holds waits for the next run");
      names.clear();
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void processWorkDirectory() {
    for (const std::string& name : sortedEntries(work_)) {
      const std::string path = work_ + name;
      std::error_code error;
      if (!fs::exists(path, error)) continue;  // removed while handling an earlier entry
      const InboundKind kind = inboundKindOf(displayName(name));
      if (endsWith(name, ".d")) {
        removeTree(path);  // an unpacking that was stopped: it starts again from the bundle
      } else if (endsWith(name, ".x")) {
        // The bundle goes before its packets are imported: left beside them, it would be imported again.
        if (removeTree(path.substr(0, path.size() - 2)))
          importUnpacked(path + "/", name.substr(0, name.size() - 2));
        else
          leftForNextRun("cannot remove " + shownFileName(displayName(name.substr(0, name.size() - 2))) +
                         " once unpacked; its packets wait for the next run");
      } else if (endsWith(name, ".k")) {
        // The same for a bundle that is kept: it leaves before its packets are imported.
        const std::string bundle = path.substr(0, path.size() - 2);
        if (!fs::exists(bundle, error) || keepBundle(bundle, shownFileName(displayName(name.substr(0, name.size() - 2)))))
          importUnpacked(path + "/", name.substr(0, name.size() - 2));
      } else if (endsWith(name, ".progress")) {
        if (!fs::exists(path.substr(0, path.size() - 9), error)) removeTree(path);
      } else if (endsWith(name, kFullMark)) {
        if (!fs::exists(path.substr(0, path.size() - std::strlen(kFullMark)), error)) removeTree(path);
      } else if (kind == InboundKind::packet && fs::is_regular_file(path, error)) {
        packets_.importPacket(path, shownFileName(displayName(name)));
      } else if (kind == InboundKind::bundle && fs::is_regular_file(path, error)) {
        // One whose packets took its place already goes with them (the ".x" entry after it).
        if (!fs::exists(path + ".x", error) && !fs::exists(path + ".k", error)) unpackBundle(path, name);
      }
    }
  }

  // The name a file had in the inbound, without its sequence number.
  static std::string displayName(const std::string& workName) {
    size_t dash = workName.find('-');
    return dash == std::string::npos ? workName : workName.substr(dash + 1);
  }

  void unpackBundle(const std::string& path, const std::string& name) {
    const std::string shown = shownFileName(displayName(name));
    const std::string partial = path + ".d/";
    std::error_code error;
    removeTree(partial);
    fs::create_directories(partial, error);
    const std::optional<uint64_t> room = freeRoom(work_);
    ExtractedBundle extracted = extractPackets(path, partial);
    if (!extracted.ok) {
      removeTree(partial);
      if (extracted.diskFull && tooBigForTheDisk(path, extracted.needed, room)) {
        setAside(path, shown,
                 format("it does not fit on the disk (%llu bytes free); make room and run quorvex import --retry",
                        (unsigned long long)room.value_or(0)));
        removeTree(path + kFullMark);
        return;
      }
      // A bundle that could not be written out is no damaged bundle: it stays for the next run.
      if (extracted.ioFailed)
        leftForNextRun(shown + ": " + extracted.error + "; the bundle stays for the next run");
      else
        setAside(path, shown, extracted.error);
      return;
    }
    if (extracted.packets.empty()) {
      // Nothing of it would be imported: removed, it would be lost.
      removeTree(partial);
      setAside(path, shown, "it holds no packet");
      return;
    }
    // The complete set of packets takes the place of the bundle. One that held
    // more than packets is not removed but kept.
    const bool keep = extracted.skipped > 0;
    if (keep)
      msgbase::logLine(base_, ' ', format("%s: %d members that are not packets; the bundle is kept", shown.c_str(),
                                          extracted.skipped), 3);
    const std::string unpacked = path + (keep ? ".k" : ".x");
    if (!platform::renameHost(partial.substr(0, partial.size() - 1), unpacked)) {
      removeTree(partial);
      leftForNextRun(shown + ": cannot put its packets in its place; the bundle stays for the next run");
      return;
    }
    if (keep ? !keepBundle(path, shown) : !removeTree(path)) {
      if (!keep) leftForNextRun("cannot remove " + shown + " once unpacked; its packets wait for the next run");
      return;
    }
    importUnpacked(unpacked + "/", name);
  }

  // A bundle that filled the disk is too big for it when it needed more than
  // was free as it began, or when it filled the disk in the run before as
  // well: retried for ever, it would keep every packet of it out. The first
  // time, it is marked for the next run.
  static bool tooBigForTheDisk(const std::string& path, uint64_t needed, const std::optional<uint64_t>& room) {
    std::error_code error;
    if ((room && needed > *room) || fs::exists(path + kFullMark, error)) return true;
    platform::File::openHost(path + kFullMark, platform::FileMode::create);
    return false;
  }

  // The bytes free for us on the file system of `directory`.
  static std::optional<uint64_t> freeRoom(const std::string& directory) {
    struct statvfs status;
    if (::statvfs(directory.c_str(), &status) != 0) return std::nullopt;
    return uint64_t(status.f_bavail) * uint64_t(status.f_frsize);
  }

  void importUnpacked(const std::string& directory, const std::string& bundleName) {
    for (const std::string& name : sortedEntries(directory)) {
      if (!isPacketName(name)) continue;
      packets_.importPacket(directory + name, shownFileName(displayName(bundleName)) + "/" + name);
    }
    // Progress files of packets already removed go with the directory.
    bool packetsLeft = false;
    for (const std::string& name : sortedEntries(directory)) packetsLeft |= isPacketName(name);
    if (!packetsLeft) removeTree(directory);
  }

  // The name a file of the work directory, or of a bundle's packets there, is
  // set aside under in the inbound: its own name, without a sequence number.
  std::string asideNameOf(const std::string& path) const {
    const std::string name = fs::path(path).filename().string();
    const bool inWork = path.compare(0, work_.size(), work_) == 0 && path.find('/', work_.size()) == std::string::npos;
    return inWork ? displayName(name) : name;
  }

  void setAside(const std::string& path, const std::string& shownName, const std::string& reason) {
    const std::string original = asideNameOf(path);
    const bool again = inboundKindOf(original) == InboundKind::setAside;
    const InboundKind kind = inboundKindOf(again ? setAsideOriginal(original) : original);
    const std::string what = kind == InboundKind::bundle ? "bundle" : "packet";
    std::string target;
    if (again) {
      target = path;  // taken back in by a retry and refused again where it lies
    } else {
      const std::string base = inbound_ + tailOf(original, kWorkNameRoom) + ".bad";
      target = base;
      std::error_code error;
      for (int n = 1; fs::exists(target, error); ++n) target = base + "." + std::to_string(n);
      if (!platform::renameHost(path, target)) {
        leftForNextRun(shownName + " cannot be set aside (" + reason + "); it stays for the next run");
        return;
      }
    }
    removeTree(ImportJournal::pathOf(path));
    ++summary_.aside;
    summary_.asideNotes.push_back({what, reason});
    std::string text = format("%s set aside as %s: %s", shownName.c_str(),
                              shownFileName(fs::path(target).filename().string()).c_str(), reason.c_str());
    msgbase::logLine(base_, '!', text, 3);
    std::fprintf(base_.err, "quorvex import: %s\n", text.c_str());
  }

  void leftForNextRun(const std::string& text) { leaveForNextRun(base_, summary_, text); }

  Base& base_;
  ImportSettings settings_;
  ImportSummary summary_;
  PacketImporter packets_;
  std::string inbound_, work_;
  std::vector<std::string> arrived_;  // names in the inbound of the files that are no mail
  int delivered_ = 0;  // files moved to the attach directory
};

}  // namespace

ImportSummary importMail(Base& base, const ImportSettings& settings) {
  ImportSummary summary = Importer(base, settings).run();
  if (settings.progress && summary.messages >= 500) std::fprintf(base.err, "\r");
  return summary;
}

std::string importSummaryText(const ImportSummary& s) {
  std::string text = format("areas %d, messages in %d, dupes %d, bad %d, packets %d, aside %d", s.areas, s.messages,
                            s.dupes, s.bad, s.packets, s.aside);
  // Set aside for the same reason, counted together, in the order they came.
  std::vector<std::pair<SetAsideNote, int>> reasons;
  for (const SetAsideNote& note : s.asideNotes) {
    auto same = std::find_if(reasons.begin(), reasons.end(), [&](const auto& r) {
      return r.first.what == note.what && r.first.reason == note.reason;
    });
    if (same != reasons.end())
      ++same->second;
    else
      reasons.push_back({note, 1});
  }
  for (const auto& [note, count] : reasons)
    text += format("; %d %s%s set aside: %s", count, note.what.c_str(), count == 1 ? "" : "s", note.reason.c_str());
  if (s.arrived)
    text += format("; %d file%s arrived, kept in %s", s.arrived, s.arrived == 1 ? "" : "s",
                   shownFileName(s.attachDirectory).c_str());
  for (const std::string& made : s.madeAreas) text += "; " + made;
  for (const std::string& left : s.left) text += "; " + left;
  return text;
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
