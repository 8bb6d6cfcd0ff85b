#include "exchange/bundle.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "exchange/archive_library.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace exchange {

using platform::File;
using platform::FileMode;

namespace {

constexpr size_t kBlock = 64 * 1024;

struct ReadArchive {
  explicit ReadArchive(const ArchiveLibrary& lib) : lib(lib) {}
  ~ReadArchive() { lib.archive_read_free(a); }
  const ArchiveLibrary& lib;
  archive* a = lib.archive_read_new();
};
struct WriteArchive {
  explicit WriteArchive(const ArchiveLibrary& lib) : lib(lib) {}
  ~WriteArchive() { lib.archive_write_free(a); }
  const ArchiveLibrary& lib;
  archive* a = lib.archive_write_new();
};
struct Entry {
  explicit Entry(const ArchiveLibrary& lib) : lib(lib) {}
  ~Entry() { lib.archive_entry_free(e); }
  const ArchiveLibrary& lib;
  archive_entry* e = lib.archive_entry_new();
};

std::string lowerCase(std::string text) {
  for (char& c : text) c = char(platform::lowerAscii(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool isPacketName(const std::string& name) {
  if (name.size() < 5 || name.size() > kMaxPacketName) return false;
  if (lowerCase(name.substr(name.size() - 4)) != ".pkt") return false;
  for (size_t i = 0; i + 4 < name.size(); ++i) {
    char c = name[i];
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

namespace {

// libarchive reads and writes through platform::File, so that the file layer
// (and the fault hook of the tests) sees every operation of a bundle.
struct ArchiveFile {
  const ArchiveLibrary& lib;
  File file;
  std::vector<char> block = std::vector<char>(kBlock);
  bool closeFailed = false;  // libarchive does not pass on what its close callback says
};

la_ssize_t readBlock(archive* a, void* data, const void** buffer) {
  ArchiveFile& f = *static_cast<ArchiveFile*>(data);
  size_t got = f.file.read(f.block.data(), f.block.size());
  if (got == 0 && f.file.readFailed()) {
    f.lib.archive_set_error(a, EIO, "the bundle cannot be read");
    return -1;
  }
  *buffer = f.block.data();
  return la_ssize_t(got);
}

la_int64_t seekTo(archive*, void* data, la_int64_t offset, int whence) {
  File& file = static_cast<ArchiveFile*>(data)->file;
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.tell() : file.size();
  if (base < 0 || !file.seek(base + offset)) return ARCHIVE_FATAL;
  return file.tell();
}

la_ssize_t writeBlock(archive* a, void* data, const void* buffer, size_t size) {
  ArchiveFile& f = *static_cast<ArchiveFile*>(data);
  if (f.file.write(buffer, size)) return la_ssize_t(size);
  f.lib.archive_set_error(a, EIO, "the bundle cannot be written");
  return -1;
}

// Reading `in` as a ZIP archive, or as any archive format the library knows;
// never through an outside filter program.
bool openArchive(ReadArchive& r, ArchiveFile& in, bool anyFormat) {
  const ArchiveLibrary& lib = r.lib;
  if (anyFormat)
    lib.archive_read_support_format_all(r.a);
  else
    lib.archive_read_support_format_zip(r.a);
  lib.archive_read_support_filter_none(r.a);
  lib.archive_read_set_read_callback(r.a, readBlock);
  lib.archive_read_set_seek_callback(r.a, seekTo);
  lib.archive_read_set_callback_data(r.a, &in);
  return lib.archive_read_open1(r.a) == ARCHIVE_OK;
}

// The bundle is on the disk before it is renamed into place.
int closeWritten(archive* a, void* data) {
  ArchiveFile& f = *static_cast<ArchiveFile*>(data);
  bool ok = f.file.sync();
  ok = f.file.close() && ok;
  f.closeFailed = !ok;
  if (ok) return ARCHIVE_OK;
  f.lib.archive_set_error(a, EIO, "the bundle cannot be written");
  return ARCHIVE_FATAL;
}

}  // namespace

bool writeZipBundle(const std::string& bundle, const std::string& memberName, const std::string& packetFile) {
  std::string why;
  const ArchiveLibrary* library = archiveLibrary(why);
  if (!library) return false;
  const ArchiveLibrary& lib = *library;
  const std::string partial = bundle + ".part";
  File in = File::openHost(packetFile, FileMode::read);
  if (!in) return false;
  int64_t size = in.size();
  bool ok = false;
  ArchiveFile out{lib, File::openHost(partial, FileMode::create)};
  if (!out.file) return false;
  // Its packet carries the packet password.
  out.file.restrictToOwner();
  {
    WriteArchive w(lib);
    Entry entry(lib);
    ok = lib.archive_write_set_format_zip(w.a) == ARCHIVE_OK && lib.archive_write_set_bytes_in_last_block(w.a, 1) == ARCHIVE_OK &&
         lib.archive_write_open(w.a, &out, nullptr, writeBlock, closeWritten) == ARCHIVE_OK;
    if (ok) {
      lib.archive_entry_set_pathname(entry.e, memberName.c_str());
      lib.archive_entry_set_size(entry.e, size);
      lib.archive_entry_set_filetype(entry.e, AE_IFREG);
      lib.archive_entry_set_perm(entry.e, 0644);
      lib.archive_entry_set_mtime(entry.e, time(nullptr), 0);
      ok = lib.archive_write_header(w.a, entry.e) == ARCHIVE_OK;
    }
    std::vector<char> block(kBlock);
    int64_t written = 0;
    while (ok) {
      size_t got = in.read(block.data(), block.size());
      if (got == 0) break;
      ok = lib.archive_write_data(w.a, block.data(), got) == la_ssize_t(got);
      written += int64_t(got);
    }
    ok = ok && !in.readFailed() && written == size && lib.archive_write_close(w.a) == ARCHIVE_OK;
  }
  ok = ok && !out.closeFailed;
  if (ok) ok = platform::renameHost(partial, bundle);
  if (!ok) platform::removeHost(partial);
  return ok;
}

namespace {

// `name` in `directory`, or when a member of the bundle took it, "N-name" for
// the first N free: cut at the front to stay a packet name, which is how the
// import finds its packets again.
std::string freePacketName(const std::string& directory, const std::string& name) {
  std::string target = directory + name;
  for (int n = 1; platform::fileExists(target); ++n) {
    const std::string prefix = std::to_string(n) + "-";
    const size_t room = kMaxPacketName - prefix.size();
    target = directory + prefix + (name.size() > room ? name.substr(name.size() - room) : name);
  }
  return target;
}

// The part of a member's path after its last "/" or "\\".
std::string lastPathPart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWithPacketExtension(const std::string& name) {
  return name.size() > 4 && lowerCase(name.substr(name.size() - 4)) == ".pkt";
}

}  // namespace

ExtractedBundle extractPackets(const std::string& bundle, const std::string& directory) {
  ExtractedBundle result;
  auto fail = [&](std::string why) {
    for (const std::string& written : result.packets) platform::removeHost(written);
    result.packets.clear();
    result.ok = false;
    result.error = std::move(why);
    return result;
  };
  uint64_t total = 0;
  uint64_t claimed = 0;  // what the member being written says it holds
  auto failToWrite = [&](const std::string& target) {
    const int error = errno;
    result.ioFailed = true;
    result.diskFull = error == ENOSPC || error == EDQUOT;
    result.needed = std::max(total, claimed);
    return fail(result.diskFull ? "the disk is full" : "cannot write " + target);
  };
  std::string why;
  const ArchiveLibrary* library = archiveLibrary(why);
  if (!library) {
    result.ioFailed = true;  // the bundle is not to blame: it stays for a run that can unpack it
    return fail("the archive library cannot be loaded: " + platform::singleLine(why));
  }
  const ArchiveLibrary& lib = *library;
  ArchiveFile in{lib, File::openHost(bundle, FileMode::read)};
  if (!in.file) {
    result.ioFailed = true;
    return fail("the bundle cannot be read");
  }
  // A failure to read the bundle is no damage in it.
  auto damaged = [&](const char* what, archive* a) {
    result.ioFailed = in.file.readFailed();
    // Its words may quote member names, which are the sender's bytes.
    const char* detail = lib.archive_error_string(a);
    const std::string reason = platform::singleLine(detail ? detail : "");
    return fail(what + (reason.empty() ? "unknown error" : reason));
  };
  ReadArchive r(lib);
  if (!openArchive(r, in, false)) return damaged("not a ZIP bundle: ", r.a);
  std::vector<char> block(kBlock);
  for (;;) {
    archive_entry* entry = nullptr;
    int status = lib.archive_read_next_header(r.a, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return damaged("damaged bundle: ", r.a);
    const char* path = lib.archive_entry_pathname(entry);
    // Only the last part of a member's path counts, and only as a hint: the
    // packet is written under a name of our own, so no path reaches the disk.
    const std::string name = lastPathPart(path ? path : "");
    if (lib.archive_entry_filetype(entry) == AE_IFDIR) continue;  // a folder holds nothing itself
    bool regular = lib.archive_entry_filetype(entry) == AE_IFREG && !lib.archive_entry_hardlink(entry) &&
                   !lib.archive_entry_symlink(entry);
    if (!regular || !endsWithPacketExtension(name)) {
      ++result.skipped;
      continue;
    }
    if (lib.archive_entry_size_is_set(entry) && uint64_t(lib.archive_entry_size(entry)) > kMaxPacketMember)
      return fail("a packet in the bundle is larger than " + std::to_string(kMaxPacketMember >> 20) + " MB");
    claimed = total + (lib.archive_entry_size_is_set(entry) ? uint64_t(lib.archive_entry_size(entry)) : 0);
    const std::string target = freePacketName(directory, isPacketName(name) ? lowerCase(name) : "bundled.pkt");
    File out = File::openHost(target, FileMode::create);
    if (!out) return failToWrite(target);
    result.packets.push_back(target);
    uint64_t member = 0;
    for (;;) {
      la_ssize_t got = lib.archive_read_data(r.a, block.data(), block.size());
      if (got == 0) break;
      if (got < 0) return damaged("damaged bundle: ", r.a);
      member += uint64_t(got);
      total += uint64_t(got);
      // The sizes a member claims are not trusted: what it really holds is counted.
      if (member > kMaxPacketMember) return fail("a packet in the bundle is larger than " + std::to_string(kMaxPacketMember >> 20) + " MB");
      if (total > kMaxBundleTotal) return fail("the bundle unpacks to more than " + std::to_string(kMaxBundleTotal >> 20) + " MB");
      if (!out.write(block.data(), size_t(got))) return failToWrite(target);
    }
    if (!out.sync() || !out.close()) return failToWrite(target);
  }
  result.ok = true;
  return result;
}

ArchiveMember readFirstMember(const std::string& archivePath, uint64_t limit) {
  ArchiveMember member;
  std::string why;
  const ArchiveLibrary* library = archiveLibrary(why);
  if (!library) {
    member.error = "the archive library cannot be loaded: " + platform::singleLine(why);
    return member;
  }
  const ArchiveLibrary& lib = *library;
  auto fail = [&](std::string why, archive* a = nullptr) {
    const char* detail = a ? lib.archive_error_string(a) : nullptr;
    member.error = std::move(why) + (detail ? platform::singleLine(detail) : "");
    member.bytes.clear();
    return member;
  };
  ArchiveFile in{lib, File::openHost(archivePath, FileMode::read)};
  if (!in.file) return fail("it cannot be read");
  ReadArchive r(lib);
  if (!openArchive(r, in, true)) return fail("not an archive: ", r.a);
  std::vector<char> block(kBlock);
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = lib.archive_read_next_header(r.a, &entry);
    if (status == ARCHIVE_EOF) return fail("the archive holds no file");
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return fail("damaged archive: ", r.a);
    if (lib.archive_entry_filetype(entry) != AE_IFREG || lib.archive_entry_hardlink(entry) || lib.archive_entry_symlink(entry))
      continue;
    const char* path = lib.archive_entry_pathname(entry);
    member.name = path ? platform::singleLine(path) : "";
    for (;;) {
      const la_ssize_t got = lib.archive_read_data(r.a, block.data(), block.size());
      if (got == 0) break;
      if (got < 0) return fail("damaged archive: ", r.a);
      // What the member really holds is counted, not the size it claims.
      if (member.bytes.size() + size_t(got) > limit)
        return fail("its file is larger than " + std::to_string(limit >> 20) + " MB");
      member.bytes.append(block.data(), size_t(got));
    }
    member.ok = true;
    return member;
  }
}

}  // namespace exchange
