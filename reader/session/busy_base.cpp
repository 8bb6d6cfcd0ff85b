#include "reader/session/busy_base.h"

#include "reader/config/bilingual.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

constexpr Bilingual kBaseBusy{"Another program is writing the base - nothing changed - press any key",
                              "Un altro programma scrive nella base - niente cambiato - premi un tasto"};
// The lock file itself cannot be opened or made (a base directory gone or
// made read-only): no other program is to blame, and waiting will not help.
constexpr Bilingual kBaseUnlockable{"The base cannot be locked for writing - nothing changed - press any key",
                                    "Non posso bloccare la base per scriverci - niente cambiato - premi un tasto"};

}  // namespace

std::optional<msgbase::BaseLock> holdForChange(Session& session, msgbase::Result<msgbase::BaseLock> lock) {
  if (lock) return std::move(lock).value();
  ScreenContext& ctx = session.screen;
  const std::string_view text = pick(ctx, lock.status() == msgbase::Status::busy ? kBaseBusy : kBaseUnlockable);
  noticeAndWait(ctx, text, int(text.size()));
  return std::nullopt;
}

std::optional<msgbase::BaseLock> holdAreaForChange(Session& session, int area) {
  return holdForChange(session, msgbase::lockArea(session.base, area));
}

}  // namespace reader
