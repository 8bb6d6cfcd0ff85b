// Small message bases made on disk for tests, in a scratch directory.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include <gtest/gtest.h>

#include "platform/testing/scratch_dir.h"

namespace msgbase::testing {

// A stream whose contents a test can read back (confirmations, listings).
class CapturedStream {
 public:
  CapturedStream();
  ~CapturedStream();
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  std::FILE* stream() { return stream_; }
  std::string text();  // everything written so far

 private:
  std::FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

struct AreaSpec {
  int number;
  std::string description;
  std::string tag;
};

// 14:03:59 on 7 March 1994, the clock of every test that looks at dates.
std::tm sampleTime();

// The node configuration of the sample point: base directory "MSG\", main
// address 2:332/100.7@fidonet, user 0 "Mario Rossi".
NodeConfig sampleNodeConfig(uint16_t areaCount);

// Writes NodeInfo.Cfg, and in msg/ the origin table and an area table with the
// given areas, into the current directory.
void writeSampleBase(const NodeConfig& node, const std::vector<AreaSpec>& areas);

// A message for appendTestMessage and writeTestArea.
struct TestMessage {
  std::string date = "01 Jan 95  10:00:00";
  std::string to = "Mario Rossi";
  std::string from = "Luca Bianchi";
  std::string subject = "Prova";
  std::string text = "Ciao\r";
  uint16_t status = kStatusStored;
  uint16_t attributes = kAttrLocal;
  uint16_t method = kMethodPacked;
  int16_t replyTo = 0;
  int16_t nextReply = 0;
};

// The bytes of a message's record in an area's text file.
std::string testRecordBytes(const TestMessage& message);

// Appends a message record to an area's text and index files (without the
// writer's control lines), keeping the two closing zeros of the text file.
void appendTestMessage(const Base& base, int area, const TestMessage& message);

// Writes an area's text and index files anew in one go, for large areas:
// `count` messages, message i as messageOf(i) gives it (its status and links),
// with the record of message i % distinct, so that only `distinct` records are
// stored however many messages there are.
void writeTestArea(const Base& base, int area, int count, int distinct,
                   const std::function<TestMessage(int)>& messageOf);

// A scratch directory holding a sample base of 64 areas: 0 netmail, 1 and 2
// echomail, 3 local; with the base opened and its streams captured.
class SampleBaseTest : public ::testing::Test {
 protected:
  explicit SampleBaseTest(uint16_t areaCount = 64);
  void SetUp() override;

  platform::testing::ScratchDir scratch;
  CapturedStream out;
  CapturedStream err;
  Base base;
  uint16_t areaCount_;
};

}  // namespace msgbase::testing
