/*
 * Finds a netmail recipient's address in the user lists, lets the user edit it, and parses the
 * accepted text into the message. The kind of prompt changes only how the question is shown and
 * how long the answer may be; both kinds meet at the same line editor. The message is passed on
 * for writing only after that editor accepts, so a cancelled input leaves it as it came.
 */
#include "reader/compose/recipient_lookup.h"

#include "msgbase/area_address.h"
#include "reader/compose/address_input.h"
#include "reader/compose/compose_texts.h"
#include "reader/compose/user_list.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

constexpr int kAddressLineLength = 68;
constexpr int kAddressBoxLength = 58;
constexpr int kAddressBoxRow = 14;
constexpr int kBoxTextLength = 72;

}  // namespace

std::string userListAddress(const ReaderConfig& config, const std::string& name) {
  std::string address;
  for (const auto* list : {&config.userList1, &config.userList2}) {
    if (list->empty()) continue;
    // A list that cannot be opened is passed over like one without the name, so the second list
    // still gets its turn.
    if (lookupUserList(name, list->str(), address) == UserListLookup::found) return address;
  }
  return {};
}

bool lookUpRecipientAddress(Session& session, AddressPrompt prompt, ComposedMessage& message) {
  ScreenContext& ctx = session.screen;
  platform::Console& console = ctx.console;
  std::string address = userListAddress(session.config, message.recipient);
  if (address.empty()) console.write(pick(ctx, texts::kNotFound));

  int length = kAddressLineLength;
  if (prompt == AddressPrompt::line) {
    console.write(pick(ctx, texts::kAddressLine));
  } else {
    messageBox(ctx, pick(ctx, texts::kAddressBox), kBoxTextLength, kAddressBoxRow);
    length = kAddressBoxLength;
  }
  // The field opens at the cursor, so the prompt or box has to be drawn first.
  if (editLine(ctx, console.whereX(), console.whereY(), length, address, CaseMode::asTyped, false) != 0)
    return false;
  const msgbase::NetAddress defaults = msgbase::areaAka(session.base, session.state.currentArea).address;
  parseAddress(address, defaults, message.destination, message.internetAddress);
  return true;
}

}  // namespace reader
