/*
 * Finds the network address for a netmail recipient and checks a typed one against the nodelist.
 * The user lists are tried first, then the nodelist, where several sysops of one name lead to a
 * pick list that takes over the screen. What was found is only an offer: it goes through the line
 * editor, and the accepted text is then parsed into the message. The unlisted-address question is
 * a separate step that reads the message's destination, so it has to come after that is set.
 */
#include "reader/compose/recipient_lookup.h"

#include "msgbase/area_address.h"
#include "msgbase/nodelist_index.h"
#include "platform/format.h"
#include "platform/keys.h"
#include "reader/compose/header_form_screen.h"
#include "reader/compose/address_input.h"
#include "reader/compose/compose_texts.h"
#include "reader/compose/user_list.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/message_box.h"
#include "reader/toolkit/pick_list.h"

namespace reader {
namespace {

constexpr int kAddressLineLength = 68;
constexpr int kAddressBoxLength = 58;
constexpr int kAddressBoxRow = 14;
constexpr int kBoxTextLength = 72;
// More sysops of one name than a user would look through.
constexpr size_t kMostSysops = 500;
// Cuts the sysop's name from the nodelist when it replaces the recipient.
constexpr size_t kRecipientLength = 35;

// Address, sysop and place, left of the clock.
std::string pickedRow(const msgbase::NodeInfo& node) {
  // Name and place are cut to 28 and 24 characters, but the address is only padded to 15, so a
  // longer one pushes the rest to the right.
  return platform::format("%-15s %-28.28s %.24s", msgbase::listedAddress(node.address).c_str(), node.sysop.c_str(),
                          node.place.c_str());
}

// The sysop the user picks of several: the entry, or nothing on Esc.
std::optional<msgbase::NodeInfo> pickSysop(ScreenContext& ctx, const std::vector<msgbase::NodeInfo>& found) {
  PickList list;
  list.count = int(found.size());
  list.prompt = pick(ctx, texts::kPickSysop);
  list.entryText = [&found](int entry) { return pickedRow(found[size_t(entry)]); };
  list.selectable = [](int) { return true; };
  // Nothing can be added to the sysops found, so the create command is turned into no command.
  list.keyCommand = [](const ListInput& key) {
    const PickCommand command = pickCursorKeyCommand(key);
    return command == PickCommand::create ? PickCommand::nothing : command;
  };
  // Choosing yields the entry and leaving yields -1, which becomes an empty result below; any
  // other end gives no value.
  const int chosen = runPickList(ctx, list, {}, [](const PickEnd& end) -> std::optional<int> {
    if (end.command == PickCommand::choose) return end.entry;
    if (end.command == PickCommand::leave) return -1;
    return std::nullopt;
  });
  clearScreen(ctx);
  if (chosen < 0) return std::nullopt;
  return found[size_t(chosen)];
}

}  // namespace

std::optional<msgbase::NodeInfo> nodelistSysop(Session& session, const std::string& name, bool& listShown) {
  // Cleared before the first early return, so true always means that the list took the screen. It
  // is set before the pick, so the caller learns of the lost screen even when the user picks
  // nobody.
  listShown = false;
  std::optional<msgbase::NodelistIndex> index = msgbase::NodelistIndex::open(session.base);
  if (!index) return std::nullopt;
  const std::vector<msgbase::NodeInfo> found = index->findSysop(name, kMostSysops);
  if (found.empty()) return std::nullopt;
  if (found.size() == 1) return found.front();
  listShown = true;
  return pickSysop(session.screen, found);
}

bool confirmUnlistedAddress(Session& session, const ComposedMessage& message) {
  if (!message.internetAddress.empty()) return true;
  std::optional<msgbase::NodelistIndex> index = msgbase::NodelistIndex::open(session.base);
  if (!index) return true;
  const msgbase::NetAddress& to = message.destination;
  // The same address without its point: for 1:2/3.4 this is 1:2/3, the node whose listing can
  // vouch for the point.
  msgbase::NetAddress node = to;
  node.point = 0;
  // Points are listed only where a point list was compiled for their node.
  if (index->find(to) || (to.point != 0 && index->find(node) && !index->listsPointsOf(node))) return true;
  ScreenContext& ctx = session.screen;
  const std::string day = index->day() >= 0 ? std::to_string(index->day()) : "?";
  // The table text serves as the format string, so both languages must take two strings, the
  // address first and the day second.
  const bool post = askYesNo(
      ctx,
      platform::format(std::string(pick(ctx, texts::kUnlistedAddress)).c_str(), msgbase::listedAddress(to).c_str(),
                       day.c_str()),
      false);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  return post;
}

std::string userListAddress(const ReaderConfig& config, const std::string& name) {
  std::string address;
  for (const auto* list : {&config.userList1, &config.userList2}) {
    if (list->empty()) continue;
    // A list that cannot be opened counts like one without the name: the search goes on to the
    // next.
    if (lookupUserList(name, list->str(), address) == UserListLookup::found) return address;
  }
  return {};
}

bool lookUpRecipientAddress(Session& session, AddressPrompt prompt, ComposedMessage& message) {
  ScreenContext& ctx = session.screen;
  platform::Console& console = ctx.console;
  std::string address = userListAddress(session.config, message.recipient);
  bool listShown = false;
  if (address.empty()) {
    // The sysop's name as the nodelist writes it: the typed one may be a
    // surname alone, or the first letters of a name.
    if (const std::optional<msgbase::NodeInfo> sysop = nodelistSysop(session, message.recipient, listShown)) {
      address = msgbase::listedAddress(sysop->address);
      message.recipient = sysop->sysop.substr(0, kRecipientLength);
    }
  }
  // The pick list took the screen: the form comes back under the box.
  if (listShown && prompt == AddressPrompt::box) drawHeaderForm(session, message);
  // Written before the prompt or the box, since both start from the cursor or draw over the
  // screen.
  if (address.empty()) console.write(pick(ctx, texts::kNotFound));

  int length = kAddressLineLength;
  if (prompt == AddressPrompt::line) {
    console.write(pick(ctx, texts::kAddressLine));
  } else {
    messageBox(ctx, pick(ctx, texts::kAddressBox), kBoxTextLength, kAddressBoxRow);
    length = kAddressBoxLength;
  }
  // The address is edited in place, and any result but 0 leaves before the parsing, so the
  // destination and Internet address stay as they were.
  if (editLine(ctx, console.whereX(), console.whereY(), length, address, CaseMode::asTyped, false) != 0)
    return false;
  // The defaults come from the area being read, which need not be the area the message goes to.
  const msgbase::NetAddress defaults = msgbase::areaAka(session.base, session.state.currentArea).address;
  parseAddress(address, defaults, message.destination, message.internetAddress);
  return true;
}

}  // namespace reader
