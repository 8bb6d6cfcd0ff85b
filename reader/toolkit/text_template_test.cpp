#include "reader/toolkit/text_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reader {
namespace {

TEST(ExpandTemplate, Placeholders) {
  const std::vector<std::string> values = {"JD", "John Doe", "John", "01 Jan 95 10:00:00"};
  struct Case {
    const char* pattern;
    const char* expanded;
  };
  const Case cases[] = {
      {"You, %1, on %3 wrote:", "You, John Doe, on 01 Jan 95 10:00:00 wrote:"},
      {"%0>", "JD>"},
      {"100%% sure", "100% sure"},
      {"%9 and %5", " and "},   // values the caller did not give are empty
      {"%x%", "%x%"},           // undefined: copied as they stand
      {"%%1", "%1"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(expandTemplate(c.pattern, values), c.expanded) << c.pattern;
}

}  // namespace
}  // namespace reader
