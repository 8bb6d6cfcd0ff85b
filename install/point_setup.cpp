/*
 * Fills a PointSetup with its defaults, and turns typed text and addresses into the forms the
 * questionnaire stores.
 */
#include "install/point_setup.h"

#include "install/choices.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace install {

std::string binkpNetHost(int16_t zone, int16_t net, int16_t node) {
  return platform::format("f%d.n%d.z%d.binkp.net", node, net, zone);
}

PointSetup defaultPointSetup() {
  PointSetup setup;
  setup.domain = kDefaultDomain;
  setup.uucpGateway = {kDefaultUucpGateway.zone, kDefaultUucpGateway.net, kDefaultUucpGateway.node};
  setup.areas[0].description = "Matrix (or Netmail)";
  setup.areas[0].tag = "#NETMAIL";
  setup.areas[kSetupAreaCount - 1].description = "Bad Messages";
  setup.areas[kSetupAreaCount - 1].tag = "#BAD";
  return setup;
}

int16_t typedInt16(std::string_view text) { return platform::leadingInt16(text); }
// Keeps the low eight bits, so 300 becomes 44 and 200 becomes -56.
int8_t typedInt8(std::string_view text) { return int8_t(uint8_t(uint64_t(platform::leadingNumber(text)) & 0xFF)); }
// Goes through the signed conversion, so a typed -1 becomes 65535.
uint16_t typedUint16(std::string_view text) { return uint16_t(typedInt16(text)); }

}  // namespace install
