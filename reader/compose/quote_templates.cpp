/*
 * Prepares the quoting and template texts of replies and new messages. The chooser picks the
 * preamble and quote string, one of the value builders supplies the fields, and expandCut puts
 * them into the pattern and limits the length. Both builders fill the values by position, so their
 * order must agree with each other and with the template code.
 */
#include "reader/compose/quote_templates.h"

#include <strings.h>

#include <algorithm>

#include "platform/format.h"
#include "reader/toolkit/text_template.h"

namespace reader {
namespace {

constexpr const char* kNotImplemented = ">Not implemented<";
constexpr const char* kNoSense = ">No sense<";
// The date text is "dd Mmm yy  hh:mm:ss": the date part, then the time part.
constexpr size_t kDatePartLength = 9;
// Skips the two spaces between date and time.
constexpr size_t kTimePartStart = 11;

// Without a space, find gives npos and the whole name is returned.
std::string firstName(std::string_view name) { return std::string(name.substr(0, name.find(' '))); }

// The sender's address as replies name it: for gateway mail the host part of
// the Internet address (all of it when it has no "@").
std::string senderAddressText(const msgbase::FetchedMessage& m) {
  if (!m.fromGateway.empty()) {
    const size_t at = m.fromGateway.find('@');
    return at == std::string::npos ? m.fromGateway : m.fromGateway.substr(at + 1);
  }
  const msgbase::NetAddress& a = m.fromAddress.address;
  return platform::format("%d:%d/%d.%d", a.zone, a.net, a.node, a.point);
}

}  // namespace

std::string initialsOf(std::string_view name) {
  std::string initials;
  // A letter counts when it opens the name or follows a space, so "Mario  Rossi" gives "MR"
  // despite the double space. Names with more words stop at kMaxInitials.
  for (size_t i = 0; i < name.size() && initials.size() < kMaxInitials; ++i)
    if (name[i] != ' ' && (i == 0 || name[i - 1] == ' ')) initials.push_back(name[i]);
  return initials;
}

TemplateValues replyTemplateValues(const msgbase::FetchedMessage& m) {
  const std::string_view date = m.date;
  // The time is taken only from a date longer than 11 characters, because substr throws when its
  // start lies beyond the end. A shorter date gives an empty time.
  return {initialsOf(m.fromName),
          m.fromName,
          firstName(m.fromName),
          m.date,
          std::string(date.substr(0, kDatePartLength)),
          date.size() > kTimePartStart ? std::string(date.substr(kTimePartStart)) : std::string(),
          m.subject,
          m.toName,
          senderAddressText(m),
          "\r\n"};
}

TemplateValues newMessageTemplateValues(std::string_view recipient, std::string_view subject,
                                        std::string_view initialUserName) {
  // The recipient stands where a reply has the sender's name, and the user's name where it has the
  // addressee. Fields without a meaning here expand to a visible marker.
  return {kNotImplemented, std::string(recipient), kNotImplemented, kNoSense, kNoSense, kNoSense,
          std::string(subject), std::string(initialUserName), kNoSense, "\n"};
}

bool personalQuoteApplies(int area, int count, std::span<const int16_t> areaList) {
  // An empty area list means that the quote applies in every area.
  if (count <= 0) return true;
  // The stored count is capped at the array size, so a larger number cannot read past the list.
  const auto listed = areaList.first(std::min(size_t(count), areaList.size()));
  return std::find(listed.begin(), listed.end(), area) != listed.end();
}

QuoteTemplates chooseQuoteTemplates(const ReaderConfig& config, std::span<const PersonalQuote> quotes,
                                    std::string_view senderName, int area) {
  // strcasecmp needs a terminated string, which a string_view does not promise.
  const std::string sender(senderName);
  for (const PersonalQuote& quote : quotes) {
    if (::strcasecmp(quote.personName.str().c_str(), sender.c_str()) != 0) continue;
    // A quote for the right person but another area does not end the search. A later entry for the
    // same name can still match, and the general texts are used when none does.
    if (personalQuoteApplies(area, quote.areaListLength, quote.areaList))
      return {quote.preamble.str(), quote.quoteString.str()};
  }
  return {config.quotePreamble.str(), config.quoteString.str()};
}

std::string expandCut(std::string_view pattern, const TemplateValues& values, size_t maxLength) {
  std::string expanded = expandTemplate(pattern, values);
  // The limit applies to the expanded text, so a long name or subject can lose its end.
  if (expanded.size() > maxLength) expanded.resize(maxLength);
  return expanded;
}

}  // namespace reader
