/*
 * Classifies names by exact match or by ending, with no look at the file itself. inboundKindOf
 * takes the first test that matches; endings are compared in upper case, the three work names
 * exactly. A set-aside name counts only if the part before ".bad" passes the same packet and
 * bundle tests.
 */
#include "exchange/inbound_names.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace exchange {

namespace {

bool hasEnding(const std::string& upper, const std::string& ending) {
  // Strictly longer, so a bare ".pkt" is no packet; testing the size first also keeps the
  // subtraction from wrapping.
  return upper.size() > ending.size() && upper.compare(upper.size() - ending.size(), ending.size(), ending) == 0;
}

bool isBundleEnding(const std::string& upper) {
  static const char* const kDays[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  // The shortest bundle name has five characters, such as "a.mo0": one before the dot, then day
  // and digit or letter.
  if (upper.size() < 5 || upper[upper.size() - 4] != '.') return false;
  const std::string day = upper.substr(upper.size() - 3, 2);
  const char last = upper.back();
  const bool digit = (last >= '0' && last <= '9') || (last >= 'A' && last <= 'Z');
  return digit && std::any_of(std::begin(kDays), std::end(kDays), [&](const char* d) { return day == d; });
}

bool isMailName(const std::string& name) {
  const std::string upper = platform::upperAscii(name);
  return hasEnding(upper, ".PKT") || isBundleEnding(upper);
}

}  // namespace

std::string setAsideOriginal(const std::string& name) {
  // The last ".bad" counts, in lower case only. In "x.pkt.bad.2" it is at 5, so the dot is at 9
  // and the digits start at 10.
  size_t bad = name.rfind(".bad");
  if (bad == std::string::npos) return "";
  if (bad + 4 != name.size()) {
    // "NAME.bad.N"
    if (name[bad + 4] != '.' || bad + 5 == name.size()) return "";
    for (size_t i = bad + 5; i < name.size(); ++i)
      if (name[i] < '0' || name[i] > '9') return "";
  }
  const std::string original = name.substr(0, bad);
  return isMailName(original) ? original : "";
}

InboundKind inboundKindOf(const std::string& name) {
  if (name == ".toss" || name == ".toss.lock" || name == ".binkd") return InboundKind::own;
  const std::string upper = platform::upperAscii(name);
  if (hasEnding(upper, ".HR") || hasEnding(upper, ".DT")) return InboundKind::mailerPartial;
  if (!setAsideOriginal(name).empty()) return InboundKind::setAside;
  if (hasEnding(upper, ".PKT")) return InboundKind::packet;
  if (isBundleEnding(upper)) return InboundKind::bundle;
  return InboundKind::arrived;
}

std::string shownFileName(const std::string& name) {
  std::string shown = name;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return shown;
}

std::string tailOf(const std::string& name, size_t room) {
  return name.size() <= room ? name : name.substr(name.size() - room);
}

}  // namespace exchange
