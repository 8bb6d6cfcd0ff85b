#include "msgbase/nodelist_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "msgbase/base.h"
#include "platform/ascii_case.h"
#include "platform/dos_path.h"
#include "platform/le_bytes.h"

namespace msgbase {
namespace {

constexpr char kMagic[8] = {'V', 'N', 'O', 'D', 'E', 'I', 'X', '1'};
// The longest text a lookup reads for one entry: six fields of a line of
// at most 1024 characters.
constexpr size_t kEntryTextLimit = 1100;
constexpr size_t kKeyLimit = 200;

bool before(const NetAddress& a, const NetAddress& b) {
  return std::tie(a.zone, a.net, a.node, a.point) < std::tie(b.zone, b.net, b.node, b.point);
}

// The fields an entry keeps in the texts, in their order.
std::array<std::string_view, 6> fieldsOf(const NodeEntry& e) { return {e.keyword, e.system, e.place, e.sysop, e.phone, e.flags}; }

void appendField(std::string& texts, std::string_view field) {
  const size_t start = texts.size();
  texts.append(field);
  std::replace(texts.begin() + std::ptrdiff_t(start), texts.end(), '_', ' ');
  texts.push_back('\0');
}

// Bytes written to a file through a buffer that stays in the processor's
// cache: the texts of an index are never held whole.
class BlockWriter {
 public:
  explicit BlockWriter(platform::File& file) : file_(file) { buffer_.reserve(kBlock + 2048); }
  std::string& buffer() { return buffer_; }
  // Writes the buffer out once it is full, and at the end.
  bool flush(bool atEnd = false) {
    if (!atEnd && buffer_.size() < kBlock) return true;
    const bool ok = file_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  static constexpr size_t kBlock = 128 * 1024;
  platform::File& file_;
  std::string buffer_;
};

// Appends the key of a sysop's name, the nodelist's or one typed, to `key`:
// "SURNAME, FIRST NAMES" in upper case, "_" taken as a blank; a single word is
// a surname.
void appendKey(std::string& key, std::string_view name) {
  auto blank = [](char c) { return c == ' ' || c == '_'; };
  auto put = [&](std::string_view part) {
    const size_t at = key.size();
    key.append(part);
    for (size_t i = at; i < key.size(); ++i)
      key[i] = key[i] == '_' ? ' ' : char(platform::upperAscii(static_cast<unsigned char>(key[i])));
  };
  size_t begin = 0, end = name.size();
  while (begin < end && blank(name[begin])) ++begin;
  while (end > begin && blank(name[end - 1])) --end;
  name = name.substr(begin, end - begin);
  size_t last = name.size();
  while (last > 0 && !blank(name[last - 1])) --last;
  if (last == 0) return put(name);
  put(name.substr(last));
  key += ", ";
  size_t firstEnd = last - 1;
  while (firstEnd > 0 && blank(name[firstEnd - 1])) --firstEnd;
  put(name.substr(0, firstEnd));
}

std::string keyOf(std::string_view name) {
  std::string key;
  appendKey(key, name);
  return key;
}

std::string_view nextText(std::string_view& texts) {
  const size_t end = texts.find('\0');
  const std::string_view text = texts.substr(0, end);
  texts.remove_prefix(end == std::string_view::npos ? texts.size() : end + 1);
  return text;
}

}  // namespace

std::string nodelistIndexName(const Base& base) { return baseFile(base, "NodeIdx.Vyn"); }

std::string listedAddress(const NetAddress& address) {
  return address.point != 0 ? formatAddress(address) : formatNodeAddress(address);
}

bool writeNodelistIndex(const Base& base, const std::vector<NodeEntry>& entries, int day) {
  std::vector<uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  // A nodelist lists its entries mostly in address order already.
  auto byAddress = [&](uint32_t a, uint32_t b) { return before(entries[a].address, entries[b].address); };
  if (!std::is_sorted(order.begin(), order.end(), byAddress)) std::stable_sort(order.begin(), order.end(), byAddress);

  const size_t n = entries.size();
  uint32_t textsSize = 0;  // the texts are written after the tables that give their places
  std::vector<uint8_t> table(n * kNodeIndexEntrySize);
  // The keys one after the other in one buffer, each with its entry number in address order.
  std::string keyBytes;
  keyBytes.reserve(n * 24);
  struct Key {
    uint32_t at, length, entry;
  };
  std::vector<Key> keys;
  keys.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const NodeEntry& e = entries[order[i]];
    uint8_t* p = table.data() + i * kNodeIndexEntrySize;
    platform::storeI16(p, e.address.zone);
    platform::storeI16(p + 2, e.address.net);
    platform::storeI16(p + 4, e.address.node);
    platform::storeI16(p + 6, e.address.point);
    platform::storeU32(p + 8, textsSize);
    for (std::string_view field : fieldsOf(e)) textsSize += uint32_t(field.size() + 1);
    if (e.sysop.empty()) continue;
    const size_t at = keyBytes.size();
    appendKey(keyBytes, e.sysop);
    keys.push_back({uint32_t(at), uint32_t(keyBytes.size() - at), uint32_t(i)});
  }
  auto keyText = [&](const Key& k) { return std::string_view(keyBytes).substr(k.at, k.length); };
  std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return keyText(a) < keyText(b); });
  std::vector<uint8_t> names(keys.size() * kNodeIndexNameSize);
  for (size_t i = 0; i < keys.size(); ++i) {
    platform::storeU32(names.data() + i * kNodeIndexNameSize, keys[i].entry);
    platform::storeU32(names.data() + i * kNodeIndexNameSize + 4, textsSize);
    textsSize += keys[i].length + 1;
  }

  uint8_t header[kNodeIndexHeaderSize] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  platform::storeU16(header + 8, day >= 0 && day < kNoNodelistDay ? uint16_t(day) : kNoNodelistDay);
  platform::storeU32(header + 12, uint32_t(n));
  const uint32_t nameTable = uint32_t(kNodeIndexHeaderSize + table.size());
  platform::storeU32(header + 16, nameTable);
  platform::storeU32(header + 20, uint32_t(nameTable + names.size()));
  platform::storeU32(header + 24, textsSize);
  platform::storeU32(header + 28, uint32_t(keys.size()));

  return replaceNodelistFile(nodelistIndexName(base), [&](platform::File& file) {
    BlockWriter out(file);
    bool ok = file.write(header, sizeof header) && file.write(table.data(), table.size()) &&
              file.write(names.data(), names.size());
    for (size_t i = 0; i < n && ok; ++i) {
      for (std::string_view field : fieldsOf(entries[order[i]])) appendField(out.buffer(), field);
      ok = out.flush();
    }
    for (size_t i = 0; i < keys.size() && ok; ++i) {
      out.buffer().append(keyText(keys[i])).push_back('\0');
      ok = out.flush();
    }
    return ok && out.flush(true);
  });
}

bool replaceNodelistFile(const std::string& dosName, std::initializer_list<std::string_view> parts) {
  return replaceNodelistFile(dosName, [&](platform::File& file) {
    for (std::string_view part : parts)
      if (!file.write(part.data(), part.size())) return false;
    return true;
  });
}

bool replaceNodelistFile(const std::string& dosName, const std::function<bool(platform::File&)>& write) {
  const std::string target = platform::hostPath(dosName);
  const std::string partial = target + ".new";
  platform::File file = platform::File::openHost(partial, platform::FileMode::create);
  bool ok = file && write(file);
  ok = file.close() && ok;
  if (ok) {
    platform::removeHost(target);
    ok = platform::renameHost(partial, target);
  }
  if (!ok) platform::removeHost(partial);
  return ok;
}

platform::File openNodelistFile(const std::string& dosName) {
  platform::File file = platform::File::open(dosName, platform::FileMode::read);
  if (!file) file = platform::File::openHost(platform::hostPath(dosName) + ".new", platform::FileMode::read);
  return file;
}

std::optional<NodelistIndex> NodelistIndex::open(const Base& base) {
  NodelistIndex index;
  index.file_ = openNodelistFile(nodelistIndexName(base));
  uint8_t header[kNodeIndexHeaderSize];
  if (!index.file_ || !index.file_.readExact(header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  const uint16_t day = platform::loadU16(header + 8);
  index.day_ = day == kNoNodelistDay ? -1 : day;
  index.count_ = platform::loadU32(header + 12);
  index.nameTable_ = platform::loadU32(header + 16);
  index.texts_ = platform::loadU32(header + 20);
  index.textsSize_ = platform::loadU32(header + 24);
  index.names_ = platform::loadU32(header + 28);
  // The parts must lie where the counts put them, inside the file.
  const uint64_t size = uint64_t(index.file_.size());
  if (uint64_t(index.nameTable_) != kNodeIndexHeaderSize + uint64_t(index.count_) * kNodeIndexEntrySize ||
      uint64_t(index.texts_) != index.nameTable_ + uint64_t(index.names_) * kNodeIndexNameSize ||
      uint64_t(index.texts_) + index.textsSize_ != size)
    return std::nullopt;
  return index;
}

std::optional<NodelistIndex::Slot> NodelistIndex::slot(uint32_t entry) {
  uint8_t p[kNodeIndexEntrySize];
  if (entry >= count_ || !file_.seek(int64_t(kNodeIndexHeaderSize + uint64_t(entry) * kNodeIndexEntrySize)) ||
      !file_.readExact(p, sizeof p))
    return std::nullopt;
  return Slot{{platform::loadI16(p), platform::loadI16(p + 2), platform::loadI16(p + 4), platform::loadI16(p + 6)},
              platform::loadU32(p + 8)};
}

std::string NodelistIndex::text(uint32_t offset, size_t limit) {
  if (offset >= textsSize_) return {};
  std::string bytes(std::min<size_t>(limit, textsSize_ - offset), '\0');
  if (!file_.seek(int64_t(texts_) + offset)) return {};
  bytes.resize(file_.read(bytes.data(), bytes.size()));
  return bytes;
}

std::optional<NodeInfo> NodelistIndex::info(uint32_t entry) {
  const std::optional<Slot> s = slot(entry);
  if (!s) return std::nullopt;
  const std::string bytes = text(s->texts, kEntryTextLimit);
  std::string_view rest = bytes;
  NodeInfo node;
  node.address = s->address;
  for (std::string* field : {&node.keyword, &node.system, &node.place, &node.sysop, &node.phone, &node.flags})
    *field = std::string(nextText(rest));
  return node;
}

uint32_t NodelistIndex::lowerBound(const NetAddress& address) {
  uint32_t low = 0, high = count_;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    const std::optional<Slot> s = slot(middle);
    if (!s) return count_;
    if (before(s->address, address))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

std::optional<NodeInfo> NodelistIndex::find(const NetAddress& address) {
  const uint32_t at = lowerBound(address);
  const std::optional<Slot> s = slot(at);
  if (!s || s->address != address) return std::nullopt;
  return info(at);
}

bool NodelistIndex::listsPointsOf(const NetAddress& node) {
  NetAddress firstPoint = node;
  firstPoint.point = 1;
  const std::optional<Slot> s = slot(lowerBound(firstPoint));
  return s && s->address.zone == node.zone && s->address.net == node.net && s->address.node == node.node;
}

std::vector<NodeInfo> NodelistIndex::findSysop(std::string_view name, size_t limit) {
  std::vector<NodeInfo> found;
  const std::string key = keyOf(name);
  if (key.empty() || key == ", ") return found;
  auto nameAt = [&](uint32_t i, uint32_t* entry) -> std::optional<std::string> {
    uint8_t p[kNodeIndexNameSize];
    if (!file_.seek(int64_t(nameTable_) + int64_t(i) * int64_t(kNodeIndexNameSize)) || !file_.readExact(p, sizeof p))
      return std::nullopt;
    if (entry) *entry = platform::loadU32(p);
    std::string k = text(platform::loadU32(p + 4), kKeyLimit);
    return k.substr(0, k.find('\0'));
  };
  uint32_t low = 0, high = names_;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    const std::optional<std::string> k = nameAt(middle, nullptr);
    if (!k) return found;
    if (*k < key)
      low = middle + 1;
    else
      high = middle;
  }
  for (uint32_t i = low; i < names_ && found.size() < limit; ++i) {
    uint32_t entry = 0;
    const std::optional<std::string> k = nameAt(i, &entry);
    if (!k || k->compare(0, key.size(), key) != 0) break;
    if (std::optional<NodeInfo> node = info(entry)) found.push_back(std::move(*node));
  }
  return found;
}

}  // namespace msgbase
