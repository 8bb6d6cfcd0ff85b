/*
 * Keeps the fuzz targets' scratch state for the process and cuts one input into pieces. The
 * directory name and the shared base live in function statics, so the first call settles them and
 * later calls ignore their arguments. InputReader drops what it hands out from the front of its
 * view, so the order of reads is the input layout.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "msgbase/area_record.h"
#include "msgbase/area_table.h"

namespace fuzz {
namespace {

std::string& madeDirectory() {
  static std::string directory;
  return directory;
}

void removeMadeDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(madeDirectory(), ignored);
}

}  // namespace

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

const std::string& privateDirectory(std::string_view target) {
  std::string& directory = madeDirectory();
  if (directory.empty()) {
    std::string root = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    directory = root + "/" + std::string(target) + "." + std::to_string(::getpid());
    std::filesystem::create_directories(directory);
    // The string is constructed before this registration, so at exit the handler runs before its
    // destructor. std::abort skips the handler and leaves the directory behind.
    std::atexit(removeMadeDirectory);
  }
  return directory;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  // An empty view may hold a null pointer, so fwrite is skipped and the file stays at zero length.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

msgbase::Base quietBase(const std::string& directory, uint16_t areaCount) {
  static std::FILE* devNull = std::fopen("/dev/null", "w");
  if (!devNull) std::abort();
  msgbase::Base base;
  base.node.baseDir.assign(directory + "/");
  base.node.areaCount = areaCount;
  base.out = base.err = devNull;
  return base;
}

std::string areaTableBytes(uint16_t areaCount) {
  return std::string(size_t(areaCount) * msgbase::kAreaRecordSize, '\0');
}

void describeArea(std::string& table, int area, std::string_view description, std::string_view tag) {
  msgbase::AreaRecord record;
  record.description.assign(description);
  record.tag.assign(tag);
  uint8_t bytes[msgbase::kAreaRecordSize];
  record.store(bytes);
  // Equal lengths keep the other records in place: area 2 starts at 2 * kAreaRecordSize.
  table.replace(size_t(area) * msgbase::kAreaRecordSize, msgbase::kAreaRecordSize,
                reinterpret_cast<const char*>(bytes), msgbase::kAreaRecordSize);
}

msgbase::Base& sharedBase(std::string_view target, std::initializer_list<AreaToDescribe> areas) {
  static msgbase::Base* base = nullptr;
  if (!base) {
    const std::string& dir = privateDirectory(target);
    base = new msgbase::Base(quietBase(dir, 64));
    std::string table = areaTableBytes(64);
    for (const AreaToDescribe& area : areas) describeArea(table, area.number, area.description, area.tag);
    // The table must be on disk before openAreaTable runs.
    writeFile(dir + "/BaseDesc.Vyn", table);
    msgbase::openAreaTable(*base);
  }
  return *base;
}

uint8_t InputReader::byte() {
  if (rest_.empty()) return 0;
  uint8_t b = uint8_t(rest_[0]);
  rest_.remove_prefix(1);
  return b;
}

uint16_t InputReader::word() {
  uint16_t low = byte();
  // Low byte first: 0x34, 0x12 gives 0x1234; a lone 0x34 gives 0x0034.
  return uint16_t(low | (uint16_t(byte()) << 8));
}

std::string_view InputReader::piece(size_t maxLength) {
  size_t length = maxLength > 255 ? word() : byte();
  // Clamped, not rejected: length byte 200 with maxLength 40 and 25 bytes left yields 25. The
  // piece points into the caller's input.
  length = std::min({length, maxLength, rest_.size()});
  std::string_view p = rest_.substr(0, length);
  rest_.remove_prefix(length);
  return p;
}

}  // namespace fuzz
