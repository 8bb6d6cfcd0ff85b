#include "msgbase/nodelist_index.h"

#include <algorithm>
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

void appendField(std::string& texts, std::string_view field) {
  const size_t start = texts.size();
  texts.append(field);
  std::replace(texts.begin() + std::ptrdiff_t(start), texts.end(), '_', ' ');
  texts.push_back('\0');
}

// The key of a sysop's name, the nodelist's or one typed: a single word is a
// surname.
std::string keyOf(std::string_view name) {
  std::string words(name);
  std::replace(words.begin(), words.end(), '_', ' ');
  std::string_view trimmed = words;
  trimmed.remove_prefix(std::min(trimmed.find_first_not_of(' '), trimmed.size()));
  trimmed = trimmed.substr(0, trimmed.find_last_not_of(' ') + 1);
  return platform::upperAscii(trimmed.find(' ') == std::string_view::npos ? std::string(trimmed)
                                                                          : surnameFirstKey(trimmed));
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
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return before(entries[a].address, entries[b].address); });

  const size_t n = entries.size();
  std::string texts;
  texts.reserve(n * 80);
  std::vector<uint8_t> table(n * kNodeIndexEntrySize);
  std::vector<std::pair<std::string, uint32_t>> keys;  // key, entry number in address order
  keys.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const NodeEntry& e = entries[order[i]];
    uint8_t* p = table.data() + i * kNodeIndexEntrySize;
    platform::storeI16(p, e.address.zone);
    platform::storeI16(p + 2, e.address.net);
    platform::storeI16(p + 4, e.address.node);
    platform::storeI16(p + 6, e.address.point);
    platform::storeU32(p + 8, uint32_t(texts.size()));
    for (std::string_view field : {e.keyword, e.system, e.place, e.sysop, e.phone, e.flags}) appendField(texts, field);
    if (!e.sysop.empty()) keys.emplace_back(keyOf(e.sysop), uint32_t(i));
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint8_t> names(keys.size() * kNodeIndexNameSize);
  for (size_t i = 0; i < keys.size(); ++i) {
    platform::storeU32(names.data() + i * kNodeIndexNameSize, keys[i].second);
    platform::storeU32(names.data() + i * kNodeIndexNameSize + 4, uint32_t(texts.size()));
    texts.append(keys[i].first).push_back('\0');
  }

  uint8_t header[kNodeIndexHeaderSize] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  platform::storeU16(header + 8, day >= 0 && day < kNoNodelistDay ? uint16_t(day) : kNoNodelistDay);
  platform::storeU32(header + 12, uint32_t(n));
  const uint32_t nameTable = uint32_t(kNodeIndexHeaderSize + table.size());
  platform::storeU32(header + 16, nameTable);
  platform::storeU32(header + 20, uint32_t(nameTable + names.size()));
  platform::storeU32(header + 24, uint32_t(texts.size()));
  platform::storeU32(header + 28, uint32_t(keys.size()));

  const auto bytes = [](const auto& v) { return std::string_view(reinterpret_cast<const char*>(v.data()), v.size()); };
  return replaceNodelistFile(nodelistIndexName(base),
                             {std::string_view(reinterpret_cast<const char*>(header), sizeof header), bytes(table),
                              bytes(names), texts});
}

bool replaceNodelistFile(const std::string& dosName, std::initializer_list<std::string_view> parts) {
  const std::string target = platform::hostPath(dosName);
  const std::string partial = target + ".new";
  platform::File file = platform::File::openHost(partial, platform::FileMode::create);
  bool ok = bool(file);
  for (std::string_view part : parts) ok = ok && file.write(part.data(), part.size());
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
