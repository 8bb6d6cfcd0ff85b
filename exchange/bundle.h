// Mail bundles: ZIP archives of packets, read and written through libarchive
// over the file layer's files.
//
// Only packets are taken from a bundle: regular members (no link) whose name
// ends in ".pkt", each at most kMaxPacketMember bytes, the whole bundle at
// most kMaxBundleTotal. A member's path is never used: its packet is written
// under the last part of it when that is a plain packet name, else under a
// name of our own. Folders are passed over; other members are skipped and
// counted; a member over a limit makes the whole bundle unreadable, and
// nothing of it is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exchange {

constexpr uint64_t kMaxPacketMember = 512ull << 20;
constexpr uint64_t kMaxBundleTotal = 2048ull << 20;

// Writes a ZIP archive at `bundle` (host path) holding the file `packetFile`
// under the name `memberName`. The archive is written beside its name and
// renamed into place when complete. False on any failure, leaving nothing.
bool writeZipBundle(const std::string& bundle, const std::string& memberName, const std::string& packetFile);

struct ExtractedBundle {
  bool ok = false;
  std::string error;                // why the bundle cannot be read
  std::vector<std::string> packets; // host paths of the packets written, in archive order
  int skipped = 0;                  // members that are neither packets nor folders
  bool ioFailed = false;            // the failure was one of reading or writing files, not of the bundle
  bool diskFull = false;            // a write failed for want of room
  uint64_t needed = 0;              // with diskFull: the bytes it was unpacking to, at least
};

// Extracts the packets of the bundle at `bundle` into `directory` (host path,
// ending in "/"), each under a packet name (lower case) that no other member
// took. On failure the files it wrote are removed again.
ExtractedBundle extractPackets(const std::string& bundle, const std::string& directory);

// The first regular member of the archive at `archivePath` (host path), in
// any archive format the library reads (no outside filter programs), read
// whole into memory; refused with the reason when there is none, it holds
// more than `limit` bytes or the archive is damaged.
struct ArchiveMember {
  bool ok = false;
  std::string name;
  std::string bytes;
  std::string error;
};
ArchiveMember readFirstMember(const std::string& archivePath, uint64_t limit);

constexpr size_t kMaxPacketName = 64;

// True when `name` is a bare packet name: letters, digits, "_" or "-",
// then ".pkt" in any case, at most kMaxPacketName characters.
bool isPacketName(const std::string& name);

}  // namespace exchange
