/*
 * Packs one packet into a ZIP bundle and unpacks the packets of a received one, through
 * libarchive. Both directions are all or nothing: writing goes to a ".part" file that is renamed
 * when complete, and unpacking removes the packets already written when a later step fails.
 * isPacketName decides which members are unpacked, and the rest are counted as skipped. Data
 * passes through a buffer of kBlock bytes, so a packet is not held in memory whole.
 */
#include "exchange/bundle.h"

#include <archive.h>
#include <archive_entry.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/ascii_case.h"
#include "platform/dos_file.h"

namespace exchange {

using platform::File;
using platform::FileMode;

namespace {

constexpr size_t kBlock = 64 * 1024;

// The destructor frees the handle on every way out, including the early returns of extractPackets.
struct ReadArchive {
  archive* a = archive_read_new();
  ~ReadArchive() { archive_read_free(a); }
};
struct WriteArchive {
  archive* a = archive_write_new();
  ~WriteArchive() { archive_write_free(a); }
};
struct Entry {
  archive_entry* e = archive_entry_new();
  ~Entry() { archive_entry_free(e); }
};

std::string lowerCase(std::string text) {
  for (char& c : text) c = char(platform::lowerAscii(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool isPacketName(const std::string& name) {
  if (name.size() < 5 || name.size() > 64) return false;
  if (lowerCase(name.substr(name.size() - 4)) != ".pkt") return false;
  // The loop stops before the four characters of ".pkt". Dots and slashes are refused in the rest,
  // so "../a.pkt" fails and an accepted name adds no directory of its own to the target path.
  for (size_t i = 0; i + 4 < name.size(); ++i) {
    char c = name[i];
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

bool writeZipBundle(const std::string& bundle, const std::string& memberName, const std::string& packetFile) {
  const std::string partial = bundle + ".part";
  File in = File::openHost(packetFile, FileMode::read);
  if (!in) return false;
  int64_t size = in.size();
  bool ok = false;
  {
    WriteArchive w;
    Entry entry;
    ok = archive_write_set_format_zip(w.a) == ARCHIVE_OK && archive_write_open_filename(w.a, partial.c_str()) == ARCHIVE_OK;
    if (ok) {
      archive_entry_set_pathname(entry.e, memberName.c_str());
      archive_entry_set_size(entry.e, size);
      archive_entry_set_filetype(entry.e, AE_IFREG);
      archive_entry_set_perm(entry.e, 0644);
      archive_entry_set_mtime(entry.e, time(nullptr), 0);
      ok = archive_write_header(w.a, entry.e) == ARCHIVE_OK;
    }
    std::vector<char> block(kBlock);
    int64_t written = 0;
    while (ok) {
      size_t got = in.read(block.data(), block.size());
      if (got == 0) break;
      ok = archive_write_data(w.a, block.data(), got) == la_ssize_t(got);
      written += int64_t(got);
    }
    // The size was announced in the header, so a packet that shrank meanwhile, or a read that
    // stopped early, shows up as a difference here. Closing writes the ZIP's central directory, so
    // its result counts too; the destructor would drop it.
    ok = ok && written == size && archive_write_close(w.a) == ARCHIVE_OK;
  }
  if (ok) ok = std::rename(partial.c_str(), bundle.c_str()) == 0;
  if (!ok) std::remove(partial.c_str());
  return ok;
}

ExtractedBundle extractPackets(const std::string& bundle, const std::string& directory) {
  ExtractedBundle result;
  // Deletes what this call has written and returns a copy of the result, so a failed bundle leaves
  // no packets listed; the skipped count remains.
  auto fail = [&](std::string why) {
    for (const std::string& written : result.packets) std::remove(written.c_str());
    result.packets.clear();
    result.ok = false;
    result.error = std::move(why);
    return result;
  };
  ReadArchive r;
  archive_read_support_format_zip(r.a);
  archive_read_support_filter_none(r.a);
  if (archive_read_open_filename(r.a, bundle.c_str(), kBlock) != ARCHIVE_OK)
    return fail(std::string("not a ZIP bundle: ") + archive_error_string(r.a));
  uint64_t total = 0;
  std::vector<char> block(kBlock);
  for (;;) {
    archive_entry* entry = nullptr;
    int status = archive_read_next_header(r.a, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return fail(std::string("damaged bundle: ") + archive_error_string(r.a));
    const char* path = archive_entry_pathname(entry);
    std::string name = path ? path : "";
    bool regular = archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry) &&
                   !archive_entry_symlink(entry);
    if (!regular || !isPacketName(name)) {
      ++result.skipped;
      continue;
    }
    // This spares the unpacking when the header already admits too much. A member without a stated
    // size passes and is measured while it is read.
    if (archive_entry_size_is_set(entry) && uint64_t(archive_entry_size(entry)) > kMaxPacketMember)
      return fail("a packet in the bundle is larger than " + std::to_string(kMaxPacketMember >> 20) + " MB");
    std::string target = directory + lowerCase(name);
    // If 00000007.pkt is taken, 1-00000007.pkt is tried, then 2-00000007.pkt, so members of the
    // same name get separate files. The directory must end in a separator, as the name is simply
    // appended.
    for (int n = 1; platform::fileExists(target); ++n) target = directory + std::to_string(n) + "-" + lowerCase(name);
    File out = File::openHost(target, FileMode::create);
    if (!out) return fail("cannot write " + target);
    // Listed before its first byte is written, so that fail also removes a packet that broke off
    // halfway.
    result.packets.push_back(target);
    uint64_t member = 0;
    for (;;) {
      la_ssize_t got = archive_read_data(r.a, block.data(), block.size());
      if (got == 0) break;
      if (got < 0) return fail(std::string("damaged bundle: ") + archive_error_string(r.a));
      member += uint64_t(got);
      total += uint64_t(got);
      // The sizes a member claims are not trusted: what it really holds is counted.
      if (member > kMaxPacketMember) return fail("a packet in the bundle is larger than " + std::to_string(kMaxPacketMember >> 20) + " MB");
      if (total > kMaxBundleTotal) return fail("the bundle unpacks to more than " + std::to_string(kMaxBundleTotal >> 20) + " MB");
      if (!out.write(block.data(), size_t(got))) return fail("cannot write " + target);
    }
    // flush hands the buffered bytes to the system, fsync then forces them to disk, and close may
    // still report an error, so the order matters and each result is tested.
    if (!out.flush() || ::fsync(::fileno(out.stream())) != 0 || !out.close()) return fail("cannot write " + target);
  }
  // A bundle without packets also ends here: ok is true, the list is empty and skipped tells how
  // many members were passed over.
  result.ok = true;
  return result;
}

}  // namespace exchange
