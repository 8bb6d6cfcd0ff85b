#include "exchange/area_files.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "exchange/testing/exchange_point.h"
#include "msgbase/base_check.h"
#include "msgbase/message_fetch.h"
#include "platform/dos_path.h"
#include "platform/testing/scratch_dir.h"

namespace exchange {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;

StoredMessage tossedMessage(const std::string& subject) {
  StoredMessage m;
  m.index.status = msgbase::kStatusStored;
  m.date = "20 Dec 26  10:00:00";
  m.toName = "All";
  m.fromName = "Anna Verdi";
  m.subject = subject;
  m.text = "Ciao a tutti\r";
  return m;
}

// Files that another program puts in place of the held ones (a purge, a
// repair) are taken up at the next append: it goes into the new files.
TEST(AreaAppenderTest, FilesPutInPlaceOfTheHeldOnesTakeTheNextAppend) {
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  testing::makePoint(base);
  testing::postAtPoint(base, 1, "uno\n");
  testing::postAtPoint(base, 1, "due\n");
  const std::string index = platform::hostPath(msgbase::indexFileName(base, 1));
  const std::string text = platform::hostPath(msgbase::textFileName(base, 1));
  const int count = msgbase::messageCountOf(base, 1);
  const std::string indexBefore = readHostFile(index), textBefore = readHostFile(text);

  AreaAppender appender(base);
  ASSERT_EQ(appender.append(1, tossedMessage("Primo"), false).value(), count);
  // The area as it was before that append, renamed over the held files.
  writeHostFile(index + ".new", indexBefore);
  writeHostFile(text + ".new", textBefore);
  ASSERT_EQ(std::rename((index + ".new").c_str(), index.c_str()), 0);
  ASSERT_EQ(std::rename((text + ".new").c_str(), text.c_str()), 0);

  ASSERT_EQ(appender.append(1, tossedMessage("Secondo"), false).value(), count);
  ASSERT_TRUE(appender.flush());
  EXPECT_EQ(msgbase::messageCountOf(base, 1), count + 1);
  EXPECT_EQ(msgbase::fetchMessage(base, 1, count).subject, "Secondo");
  for (const msgbase::CheckFinding& finding : msgbase::checkBase(base))
    if (finding.area == 1) ADD_FAILURE() << msgbase::describeFinding(finding);
}

}  // namespace
}  // namespace exchange
