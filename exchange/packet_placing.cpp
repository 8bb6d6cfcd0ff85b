#include "exchange/packet_placing.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <optional>

#include "exchange/binkd_config.h"
#include "exchange/binkd_paths.h"
#include "exchange/bundle.h"
#include "exchange/busy_flag.h"
#include "exchange/packet.h"
#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/message_index.h"
#include "msgbase/net_address.h"
#include "msgbase/open_area.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace exchange {

using platform::format;

namespace {

// A busy flag taken over from a holder that is gone, said as a warning.
void sayTakeOver(PacketPlacing& placing, const BusyFlag& busy) {
  if (!busy.takeOverNote().empty()) placing.tell(busy.takeOverNote());
}

// The waiting packet without its closing zeros, then the messages of ours and its end.
bool writeMerged(const std::string& waitingPath, const std::string& oursPath, const std::string& mergedPath) {
  platform::File waiting = platform::File::openHost(waitingPath, platform::FileMode::read);
  platform::File ours = platform::File::openHost(oursPath, platform::FileMode::read);
  if (!waiting || !ours) return false;
  const int64_t size = waiting.size();
  uint8_t tail[2] = {1, 1};
  if (size < int64_t(kPacketHeaderSize) + 2 || !waiting.seek(size - 2) || !waiting.readExact(tail, 2) || tail[0] ||
      tail[1] || !waiting.seek(0) || !ours.seek(int64_t(kPacketHeaderSize)))
    return false;
  platform::File merged = platform::File::openHost(mergedPath, platform::FileMode::create);
  if (!merged) return false;
  merged.restrictToOwner();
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

// Renames the packet into place; one still waiting there takes these
// messages at its end, through a merged copy that is renamed over it.
bool placeRawPacket(const FinishedPacket& packet, const std::string& part) {
  std::string target = packet.place.directory + packet.place.stem + "." + rawPacketExtension(packet.flavour);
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

// Writes the bundle, then removes the packet it holds: from then on the
// bundle is placed, and its flow line follows.
bool placeBundle(const FinishedPacket& packet, const SentMarks& marks, const std::string& part) {
  const std::string member = std::filesystem::path(packet.partial).filename().string();
  if (!writeZipBundle(marks.bundle, member, part)) return false;
  if (platform::removeHost(part)) return true;
  platform::removeHost(marks.bundle);
  return false;
}

bool setStatusBits(msgbase::Base& base, int area, const std::vector<int>& messages, uint16_t bits) {
  msgbase::Result<msgbase::OpenArea> files = msgbase::OpenArea::open(base, area);
  if (!files) return false;
  // The marks are on the disk once set: the files go without a second sync.
  const bool set = bool(files->setStatusBits(messages, bits));
  return files->flush(false) && set;
}

// The note of a run stopped in a point that has been copied or moved since:
// its paths under the directory it was written in are taken as the same paths
// under the point's directory now (a flow file not rewritten yet may still
// name the old ones).
struct StoppedIn {
  std::string then, now;
  bool moved() const { return !then.empty() && then != now; }
};

// True when the flow file lists the file, by its path now or by the one it
// had in the directory the note was written in.
bool listedThenOrNow(const StoppedIn& point, const std::string& flow, const std::string& file) {
  if (flowLists(flow, file)) return true;
  if (!point.moved()) return false;
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(file, error).lexically_normal().string();
  return !error && flowLists(flow, flowTextMoved(absolute, point.now, point.then));
}

// Lists the attached files of a placed packet that its flow file does not
// list yet (a stopped run may have listed them already).
bool listStoppedFiles(PacketPlacing& placing, const OutboundPlace& place, const SentMarks& marks,
                      const StoppedIn& point) {
  std::vector<std::string> missing;
  for (std::string line : marks.fileLines) {
    if (point.moved()) line = flowTextMoved(line, point.then, point.now);
    const bool marked = !line.empty() && (line[0] == '^' || line[0] == '#');
    if (!listedThenOrNow(point, marks.fileFlow, marked ? line.substr(1) : line)) missing.push_back(line);
  }
  if (missing.empty()) return true;
  BusyFlag busy(place, placing.busyPatienceSeconds);
  sayTakeOver(placing, busy);
  if (busy.held() && appendFlowLines(marks.fileFlow, missing)) return true;
  placing.tell("cannot list the attached files in " + marks.fileFlow + "; the next export lists them");
  return false;
}

// Finishes one note a stopped run left; false when it stays for the next run.
bool finishStopped(PacketPlacing& placing, const OutboundPlace& place, const std::string& note) {
  const std::string packet = note.substr(0, note.size() - 5);
  const std::string part = packet + ".part";
  const std::optional<SentMarks> marks = readSentMarks(note);
  const StoppedIn point{marks ? marks->point : "", hostDirectory(".")};
  if (platform::fileExists(part)) {
    // Nothing was placed: a bundle made of it is not listed yet.
    if (marks && !marks->bundle.empty() && platform::fileExists(marks->bundle) &&
        !listedThenOrNow(point, marks->flow, marks->bundle))
      platform::removeHost(marks->bundle);
    if (platform::removeHost(part)) platform::removeHost(note);
    return true;
  }
  if (!marks) {
    // A note is whole before its packet goes: this one could not be read now.
    placing.tell("cannot read " + note + "; the next export finishes it");
    return false;
  }
  if (!marks->bundle.empty() && platform::fileExists(marks->bundle) &&
      !listedThenOrNow(point, marks->flow, marks->bundle)) {
    BusyFlag busy(place, placing.busyPatienceSeconds);
    sayTakeOver(placing, busy);
    if (!busy.held() || !appendFlowLine(marks->flow, marks->bundle)) {
      placing.tell("cannot list " + marks->bundle + " in its flow file; the next export lists it");
      return false;
    }
  }
  if (!listStoppedFiles(placing, place, *marks, point)) return false;
  if (!applySentMarks(placing, *marks)) return false;
  platform::removeHost(note);
  return true;
}

}  // namespace

bool placePacket(PacketPlacing& placing, const FinishedPacket& packet) {
  const std::string part = packet.partial + ".part";
  const std::string marksPath = sentMarksPath(packet.partial);
  const std::string friendText = msgbase::formatCompactAddress(packet.peer->record.address);
  // The mailer may be sending this destination's files: they are changed only under its busy flag.
  BusyFlag busy(packet.place, placing.busyPatienceSeconds);
  sayTakeOver(placing, busy);
  SentMarks marks;
  marks.point = hostDirectory(".");
  marks.messages = packet.messages;
  marks.fileLines = packet.fileLines;
  if (!marks.fileLines.empty())
    marks.fileFlow = packet.place.directory + packet.place.stem + "." + flowExtension(packet.flavour);
  const bool bundled = !packet.peer->record.packer.empty();
  std::optional<std::string> bundleName;
  if (bundled && busy.held()) bundleName = newBundleName(packet.place.directory, placing.nextStamp(), placing.base.now());
  if (bundleName) {
    marks.bundle = packet.place.directory + *bundleName;
    marks.flow = packet.place.directory + packet.place.stem + "." + flowExtension(packet.flavour);
  }
  if (!busy.held() || (bundled && !bundleName) || !writeSentMarks(marksPath, marks)) {
    platform::removeHost(part);
    placing.tell(!busy.held() ? friendText + " is busy; its mail stays for the next run"
                              : "cannot place the packet for " + friendText + "; its mail stays for the next run");
    return false;
  }
  const bool placed = bundled ? placeBundle(packet, marks, part) : placeRawPacket(packet, part);
  if (!placed) {
    // Nothing was placed: the note goes once the packet has.
    if (platform::removeHost(part) || !platform::fileExists(part)) platform::removeHost(marksPath);
    placing.tell("cannot place the packet for " + friendText + "; its mail stays for the next run");
    return false;
  }
  if (bundled && !appendFlowLine(marks.flow, marks.bundle)) {
    placing.tell("cannot list the bundle for " + friendText + " in its flow file; the next export lists it");
    return false;
  }
  if (!marks.fileLines.empty() && !appendFlowLines(marks.fileFlow, marks.fileLines)) {
    placing.tell("cannot list the attached files for " + friendText + " in their flow file; the next export lists them");
    return false;
  }
  if (!applySentMarks(placing, marks)) return false;
  platform::removeHost(marksPath);  // else the next run sets the marks again, which changes nothing
  size_t count = 0;
  for (const SentMark& m : packet.messages) count += size_t(m.count);
  msgbase::logLine(placing.base, ' ', format("%zu messages for %s", count, friendText.c_str()), 3);
  return true;
}

bool applySentMarks(PacketPlacing& placing, const SentMarks& marks) {
  std::set<int> areas;
  for (const SentMark& m : marks.messages) areas.insert(m.area);
  // One area's messages at a time: what is held stays within one area's count.
  bool ok = true;
  std::vector<int> sent, killed;
  for (int area : areas) {
    sent.clear();
    killed.clear();
    for (const SentMark& m : marks.messages) {
      if (m.area != area) continue;
      for (int n = m.message; n < m.message + m.count; ++n) {
        sent.push_back(n);
        if (m.kill) killed.push_back(n);
      }
    }
    // The status bit is the base's own mark of an exported message; the headers stay as written.
    if (!setStatusBits(placing.base, area, sent, msgbase::kStatusSent)) {
      placing.tell(format("cannot mark the messages of area %d as sent; the next export marks them", area));
      ok = false;
    }
    if (!killed.empty() && !setStatusBits(placing.base, area, killed, msgbase::kStatusDeleted)) {
      placing.tell(format("cannot delete the sent messages of area %d; the next export deletes them", area));
      ok = false;
    }
  }
  return ok;
}

int finishStoppedExports(PacketPlacing& placing, const std::vector<Peer>& peers) {
  int left = 0;
  for (const Peer& peer : peers) {
    std::optional<OutboundPlace> place = outboundPlace(placing.base, peer.record.address, false);
    if (!place) continue;
    // A busy flag that a stopped run left is taken over, and so goes.
    if (platform::fileExists(place->directory + place->stem + ".bsy")) sayTakeOver(placing, BusyFlag(*place, 0));
    std::vector<std::string> notes, partial;
    std::error_code error;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(place->directory, error)) {
      const std::string name = e.path().filename().string();
      if (name.size() > 9 && name.ends_with(".pkt.sent")) notes.push_back(e.path().string());
      if (name.ends_with(".part") || name.ends_with(".part.m")) partial.push_back(e.path().string());
    }
    std::sort(notes.begin(), notes.end());
    for (const std::string& note : notes) left += finishStopped(placing, *place, note) ? 0 : 1;
    // What a stopped run was writing and never placed: packets without a
    // note, merged copies, bundles not renamed into place.
    for (const std::string& path : partial) {
      const std::string packet = path.substr(0, path.find(".part"));
      if (!platform::fileExists(sentMarksPath(packet))) platform::removeHost(path);
    }
  }
  return left;
}

}  // namespace exchange
