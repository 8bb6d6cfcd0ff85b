#include "msgbase/shown_subject.h"

#include <gtest/gtest.h>

#include "msgbase/message_index.h"

namespace msgbase {
namespace {

TEST(ShownSubject, PasswordsTheSubjectCarriesAreMasked) {
  constexpr uint16_t kPlain = kAttrPrivate | kAttrLocal;
  struct Case {
    const char* to;
    uint16_t attributes;
    const char* subject;
    const char* shown;
  } cases[] = {
      {"Areafix", kPlain, "SeCrEt -l", "******** -l"},
      {"AREAFIX", kPlain, "pw", "********"},
      {"areamgr", kPlain, "  pw -r -l", "  ******** -r -l"},
      {"FileFix ", kPlain, "pw", "********"},
      {"Areafix", kPlain, "", ""},
      {"Mario Rossi", kPlain, "pw -l", "pw -l"},
      {"Areafixer", kPlain, "pw", "pw"},
      // A file or update request: each "!" word, whatever its length, and only those.
      {"Sysop", kAttrFileRequest, "FILES.LST !Zq8 NODEDIFF.A23", "FILES.LST !******** NODEDIFF.A23"},
      {"Sysop", kAttrFileUpdateRequest, "a.zip !averylongpassword\tb.zip\t!x", "a.zip !********\tb.zip\t!********"},
      {"Sysop", kAttrFileRequest | kAttrFileUpdateRequest, "  !early  name !pw  ", "  !********  name !********  "},
      {"Sysop", kAttrFileRequest, "NAME ! ALONE", "NAME ! ALONE"},
      {"Sysop", kAttrFileRequest, "NO!PASSWORD HERE", "NO!PASSWORD HERE"},
      // The same words in a message that requests nothing are its own text.
      {"Sysop", kPlain | kAttrFileAttached, "Wow !great", "Wow !great"},
      // Both at once: the robot's word and the files' passwords.
      {"FileMgr", kAttrFileRequest, "pw ALLFILES !fpw", "******** ALLFILES !********"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shownSubject(c.to, c.attributes, c.subject), c.shown) << c.to << " " << c.subject;
}

}  // namespace
}  // namespace msgbase
