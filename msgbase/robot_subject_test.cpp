/*
 * Checks the masking through shownSubject alone, which exercises the name matching as well.
 */
#include "msgbase/robot_subject.h"

#include <gtest/gtest.h>

namespace msgbase {
namespace {

TEST(RobotSubject, TheFirstWordOfARobotRequestIsMasked) {
  // The last two rows must stay unmasked: an ordinary name, and one that merely begins with a
  // robot's name.
  struct Case {
    const char* to;
    const char* subject;
    const char* shown;
  } cases[] = {
      {"Areafix", "SeCrEt -l", "******** -l"},
      {"AREAFIX", "pw", "********"},
      {"areamgr", "  pw -r -l", "  ******** -r -l"},
      {"FileFix ", "pw", "********"},
      {"Areafix", "", ""},
      {"Mario Rossi", "pw -l", "pw -l"},
      {"Areafixer", "pw", "pw"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownSubject(c.to, c.subject), c.shown) << c.to << " " << c.subject;
}

}  // namespace
}  // namespace msgbase
