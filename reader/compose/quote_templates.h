// The "%n" values that fill the quote templates of a reply and the template of
// a new message, and the choice of the templates for the person replied to.
//
//   placeholder  reply                         new message
//   %0           initials of the sender        ">Not implemented<"
//   %1           the sender's name             the recipient
//   %2           the sender's first name       ">Not implemented<"
//   %3           the whole date                ">No sense<"
//   %4           the date part (9 characters)  ">No sense<"
//   %5           the time part (from the 12th) ">No sense<"
//   %6           the subject                   the subject typed
//   %7           the addressee                 the name of the initial user
//   %8           the sender's address          ">No sense<"
//   %9           a line break, CR LF           a line break, LF
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "msgbase/message_fetch.h"
#include "reader/config/reader_config.h"

namespace reader {

using TemplateValues = std::array<std::string, 10>;

// The longest expanded texts: a longer expansion is cut there.
inline constexpr size_t kMaxQuoteString = 255;
inline constexpr size_t kMaxPreamble = 127;
inline constexpr size_t kMaxNewMessageTemplate = 255;
// Initials kept for %0.
inline constexpr size_t kMaxInitials = 17;

// The first letter of every word of the name, as written: "Alpha Beta Gamma"
// gives "ABG".
std::string initialsOf(std::string_view name);

TemplateValues replyTemplateValues(const msgbase::FetchedMessage& replied);
TemplateValues newMessageTemplateValues(std::string_view recipient, std::string_view subject,
                                        std::string_view initialUserName);

// True when a personal quote with this list applies in `area`: an empty list
// means every area. A count beyond the list's ten entries counts as ten.
bool personalQuoteApplies(int area, int count, std::span<const int16_t> areaList);

struct QuoteTemplates {
  std::string preamble;
  std::string quoteString;
};

// The templates for a reply to `senderName` in `area`: those of the first
// personal quote for that name (any letter case) that applies in the area,
// else the general ones of the configuration.
QuoteTemplates chooseQuoteTemplates(const ReaderConfig& config, std::span<const PersonalQuote> quotes,
                                    std::string_view senderName, int area);

// `pattern` expanded with `values`, cut to `maxLength` characters.
std::string expandCut(std::string_view pattern, const TemplateValues& values, size_t maxLength);

}  // namespace reader
