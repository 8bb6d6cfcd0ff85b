// What this installer chose where the point's set-up leaves the choice free:
// the defaults it proposes, the texts that name its makers, the test message's
// recipient, and the programs the reader is configured with on this platform.
// They are kept here, in one place, so that they can be found and changed.
#pragma once

#include <cstdint>

namespace install {

// Proposed in the questionnaire.
inline constexpr const char* kDefaultDomain = "fidonet";
struct GatewayDefault {
  int16_t zone, net, node;
};
inline constexpr GatewayDefault kDefaultUucpGateway{2, 334, 21};

// The second comment line of Binkley.Cfg, crediting the installer.
inline constexpr const char* kMailerConfigCredit = "; Written by the point installer of the vellumor package";

// The test message goes to the package's makers; the Italian screen names them.
inline constexpr const char* kTestRecipientName = "Point Keeper";
struct RecipientAddress {
  int16_t zone, net, node, point;
};
inline constexpr RecipientAddress kTestRecipientAddress{2, 332, 1, 0};
inline constexpr const char* kTestRecipientLineItalian =
    "cioe' a Point Keeper, 2:332/1 (sara' instradato dall'host), e poi all'Areafix,";

// The last line of the Areafix request, under "---".
inline constexpr const char* kAreafixSignature = "Sent by the point installer of the vellumor package";

// The message editor of the reader's first configuration: empty is the
// reader's internal editor, which wraps words as it goes. The package holds no
// separate console editor on this platform.
inline constexpr const char* kMessageEditorCommand = "";

}  // namespace install
