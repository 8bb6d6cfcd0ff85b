// Arbitrary bytes taken as a nodelist (or point list) and as a difference
// applied to it. The entries lie inside the list, the check value does not
// depend on how the lines end, an applied difference ends the new list with
// its EOF byte, and every entry compiled into the index is found again by
// its address.
//
// Input layout: one byte of flags (bit 0: compile the index), the
// difference (a piece of up to 4000 bytes), then the list.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "msgbase/nodelist_index.h"
#include "msgbase/nodelist_text.h"

namespace {

// The list up to its EOF byte with every line ending CR LF.
std::string withCrLf(std::string_view text) {
  text = text.substr(0, text.find(char(msgbase::kNodelistEof)));
  std::string out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.append(line).append("\r\n");
    start = end + 1;
  }
  return out;
}

bool inside(std::string_view part, std::string_view text) {
  return part.empty() || (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader input(data, size);
  const bool compile = input.byte() & 1;
  const std::string difference(input.piece(4000));
  const std::string_view list = input.rest();

  fuzz::require(msgbase::nodelistCrc(list) == msgbase::nodelistCrc(withCrLf(list)),
                "the check value depends on the line ends");
  (void)msgbase::readListHeader(list);
  (void)msgbase::listKindOf(list);
  const std::vector<msgbase::NodeEntry> entries = msgbase::parseNodeList(list);
  for (const msgbase::NodeEntry& e : entries)
    for (std::string_view field : {e.keyword, e.system, e.place, e.sysop, e.phone, e.flags})
      fuzz::require(inside(field, list), "a field lies outside the list");

  const msgbase::DiffOutcome applied = msgbase::applyNodeDiff(list, difference);
  if (applied.ok) fuzz::require(!applied.text.empty() && applied.text.back() == char(msgbase::kNodelistEof),
                                "the new list does not end with its EOF byte");

  if (compile && entries.size() <= 2000) {
    const std::string& directory = fuzz::privateDirectory("nodelist_fuzz");
    msgbase::Base base = fuzz::quietBase(directory, 64);
    fuzz::require(msgbase::writeNodelistIndex(base, entries, msgbase::listDay(list)), "the index cannot be written");
    std::optional<msgbase::NodelistIndex> index = msgbase::NodelistIndex::open(base);
    fuzz::require(index.has_value(), "the index written does not open");
    fuzz::require(index->size() == entries.size(), "the index holds another number of entries");
    for (const msgbase::NodeEntry& e : entries)
      fuzz::require(index->find(e.address).has_value(), "an entry is not found by its address");
    if (!entries.empty()) (void)index->findSysop(std::string(entries.front().sysop), 10);
  }
  return 0;
}
