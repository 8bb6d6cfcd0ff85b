// A message being composed: the fields of the header form, which the four
// commands fill and the form hands to the base when the user posts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "msgbase/message_identity.h"
#include "msgbase/net_address.h"

namespace reader {

// The text file that holds the body while it is composed; left on disk.
inline constexpr const char* kMessageTextFile = "MsgTmp";

// Longest texts typed for the header.
inline constexpr int kMaxNameLength = 35;
inline constexpr int kMaxSubjectPrompt = 70;  // the new-message prompt
inline constexpr int kMaxSubjectForm = 71;    // the form

struct ComposedMessage {
  int area = -1;  // -1: the form asks for the area first
  std::string sender;
  std::string recipient;
  std::string subject;
  uint16_t attributes = 0;          // MessageAttributes
  msgbase::NetAddress destination;  // netmail only
  std::string internetAddress;      // not a FidoNet address: through the gateway
  // Set by the change command: the message replaces the current message, and
  // neither its area nor its origin can be changed.
  bool changing = false;
  // Set by the reply command: the message answered, linked with the reply
  // when the reply goes to the same area.
  int answeredArea = -1;
  int answered = -1;
  std::optional<msgbase::MessageIdentity> answeredIdentity;
};

}  // namespace reader
