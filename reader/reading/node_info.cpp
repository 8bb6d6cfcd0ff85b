/*
 * Looks an address up in the compiled nodelist and shows the entry in a four-line box, or a
 * one-line notice when there is no index or no entry. Both wait for a key or click before control
 * goes back to the caller.
 */
#include "reader/reading/node_info.h"

#include "msgbase/nodelist_index.h"
#include "platform/format.h"
#include "reader/reading/reading_texts.h"
#include "reader/toolkit/backdrop.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

constexpr int kBoxTop = 9;
constexpr int kLines = 4;
constexpr int kTextColumn = 4;
constexpr size_t kTextWidth = 73;
constexpr int kNoticeLength = 70;

void notice(ScreenContext& ctx, const std::string& text) {
  noticeAndWait(ctx, text, std::min(int(text.size()), kNoticeLength));
}

std::string dayText(const msgbase::NodelistIndex& index) {
  // A negative day means that the index has none to show.
  return index.day() >= 0 ? std::to_string(index.day()) : "?";
}

}  // namespace

void showNodeInfo(Session& session, const msgbase::NetAddress& address) {
  ScreenContext& ctx = session.screen;
  std::optional<msgbase::NodelistIndex> index = msgbase::NodelistIndex::open(session.base);
  if (!index) return notice(ctx, std::string(pick(ctx, texts::kNoNodelist)));
  std::optional<msgbase::NodeInfo> node = index->find(address);
  msgbase::NetAddress boss = address;
  boss.point = 0;
  // The exact address goes first, so a point with its own entry is shown by that one. Otherwise
  // 2:333/4.5 is looked up again as 2:333/4.
  if (!node && address.point != 0) node = index->find(boss);
  const std::string shown = msgbase::listedAddress(address);
  // The notice names the address that was asked for; the box names the entry found, which may be
  // the boss node.
  if (!node)
    return notice(ctx, platform::format(std::string(pick(ctx, texts::kNotInNodelistShown)).c_str(), shown.c_str(),
                                        dayText(*index).c_str()));
  const std::string lines[kLines] = {
      platform::format(std::string(pick(ctx, texts::kNodeTitle)).c_str(), msgbase::listedAddress(node->address).c_str(),
                       node->keyword.c_str(), dayText(*index).c_str()),
      platform::format(std::string(pick(ctx, texts::kNodeSystem)).c_str(), node->system.c_str()),
      platform::format(std::string(pick(ctx, texts::kNodePlace)).c_str(), node->place.c_str(), node->sysop.c_str()),
      platform::format(std::string(pick(ctx, texts::kNodeFlags)).c_str(), node->flags.c_str(), node->phone.c_str()),
  };
  useColours(ctx, ColourEntry::K, ColourEntry::L);
  drawDialogBox(ctx, kBoxTop, kLines);
  // Cutting at kTextWidth keeps a long system or place name from running over the box's right
  // edge.
  for (int i = 0; i < kLines; ++i)
    writeGlyphs(ctx, kTextColumn + dialogColumnOffset(ctx), kBoxTop + 1 + i, lines[i].substr(0, kTextWidth));
  waitKeyOrClick(ctx);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

}  // namespace reader
