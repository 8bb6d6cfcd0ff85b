#include "exchange/import.h"

#include <sys/file.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "exchange/bundle.h"
#include "exchange/host_files.h"
#include "exchange/import_journal.h"
#include "exchange/import_packet.h"
#include "exchange/packet.h"
#include "msgbase/base.h"
#include "msgbase/log.h"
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

class Importer {
 public:
  Importer(Base& base, const ImportSettings& settings)
      : base_(base),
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
    std::optional<platform::File> lock = lockInbound(inbound_);
    if (!lock)
      throw platform::ProgramExit(
          1, "quorvex import: another import is working on this inbound; nothing was done, try again later\n");
    std::error_code error;
    fs::create_directories(work_, error);
    processWorkDirectory();  // what a stopped run left
    takeInbound();
    processWorkDirectory();
    summary_.areas = packets_.areasTouched();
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
        packets_.importPacket(path, displayName(name));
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
      packets_.importPacket(directory + name, displayName(bundleName) + "/" + name);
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

  void leftForNextRun(const std::string& text) { leaveForNextRun(base_, summary_, text); }

  Base& base_;
  ImportSummary summary_;
  PacketImporter packets_;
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
