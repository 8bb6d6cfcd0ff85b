/*
 * Checks the confirmation, the exact file bytes, the fatal refusals and the listing. The tests
 * rely on the sample base starting with origins 0 and 1 in use.
 */
#include "msgbase/origins.h"

#include <gtest/gtest.h>

#include "msgbase/testing/refusal.h"
#include "msgbase/testing/test_base.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using testing::Refusal;
using testing::refusalOf;

class OriginsTest : public testing::SampleBaseTest {};

TEST_F(OriginsTest, SetWritesTheWholeTable) {
  // The longest accepted text goes into the last entry, testing both upper limits together.
  std::string text58(58, 'o');
  setOrigin(base, 255, text58);
  // "Short" and its zero cover the first six bytes of "Be smart, install Quorvex", which leaves
  // "rt, install Quorvex" behind them.
  setOrigin(base, 1, "Short");
  EXPECT_EQ(out.text(), "Origin#255 set to \"" + text58 + "\"\nOrigin#1 set to \"Short\"\n");
  std::string file = readHostFile("msg/Origins.Vyn");
  // Stops the test on a short file, where the substr at offset 15300 would throw.
  ASSERT_EQ(file.size(), kOriginTableSize);
  EXPECT_EQ(file.substr(255 * 60, 59), text58 + '\0');
  // The old text's tail stays behind the terminator, as a string copy leaves it.
  EXPECT_EQ(file.substr(60, 26), std::string("Short\0rt, install Quorvex\0", 26));
  EXPECT_EQ(file.substr(0, 28), "**** INSTALLING QUORVEX ****");
}

TEST_F(OriginsTest, RefusalsAreFatalAndChangeNothing) {
  // Kept to compare with the file after all the refusals.
  std::string before = readHostFile("msg/Origins.Vyn");
  std::string text59(59, 'o');
  struct Case {
    int64_t number;
    std::string text;
    std::string error;
  } cases[] = {
      {256, "x", "256 is not valid as origin number\a\n"},
      {-1, "x", "-1 is not valid as origin number\a\n"},
      {70000, "x", "70000 is not valid as origin number\a\n"},
      {3, text59, "\"" + text59 + "\" is too long to be an origin\a\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusalOf([&] { setOrigin(base, c.number, c.text); }), (Refusal{1, c.error})) << c.number;
  EXPECT_EQ(readHostFile("msg/Origins.Vyn"), before);
}

TEST_F(OriginsTest, TheListingShowsTheEntriesInUse) {
  // Set in memory without a save: the listing shows the loaded table, not the file.
  base.origins.entries[17].assign("Seventeen");
  listOrigins(base);
  EXPECT_EQ(out.text(),
            "Origins:\n"
            "  0 : **** INSTALLING QUORVEX ****\n"
            "  1 : Be smart, install Quorvex\n"
            " 17 : Seventeen\n");
}

}  // namespace
}  // namespace msgbase
