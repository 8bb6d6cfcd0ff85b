/*
 * Lays out small message bases on disk, byte by byte, so that tests can work against files of
 * known content. The configuration, origin table and area table come first; an area's text and
 * index files follow, either built whole in memory or grown by one message at a time. Both ways
 * take their records from testRecordBytes, and each index record holds the byte offset of its
 * message in the text file. The fixture writes the tables before it opens the base on them.
 */
#include "msgbase/testing/test_base.h"

#include <array>
#include <cstdlib>

#include "msgbase/pack.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase::testing {

// The stream refreshes buffer_ and size_ only when it is flushed or closed, which is why text()
// flushes before it reads them.
CapturedStream::CapturedStream() { stream_ = ::open_memstream(&buffer_, &size_); }

// The close comes first because it may still write to the buffer; the buffer then belongs to the
// caller and is freed here.
CapturedStream::~CapturedStream() {
  std::fclose(stream_);
  std::free(buffer_);
}

std::string CapturedStream::text() {
  std::fflush(stream_);
  return std::string(buffer_, size_);
}

std::tm sampleTime() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 94 and 2 give March 1994.
  t.tm_year = 94;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 14;
  t.tm_min = 3;
  t.tm_sec = 59;
  return t;
}

NodeConfig sampleNodeConfig(uint16_t areaCount) {
  NodeConfig node;
  node.baseDir.assign("MSG\\");
  node.areaCount = areaCount;
  node.akas[0].address = {2, 332, 100, 7};
  node.akas[0].domain.assign("fidonet");
  node.users[0].assign("Mario Rossi");
  node.logLevel = 3;
  node.logStyle = 1;
  return node;
}

void writeSampleBase(const NodeConfig& node, const std::vector<AreaSpec>& areas) {
  std::array<uint8_t, kNodeConfigSize> config;
  encodeNodeConfig(node, config.data());
  platform::testing::writeHostFile("NodeInfo.Cfg", std::string(config.begin(), config.end()));
  platform::testing::makeHostDir("msg");

  OriginTable origins;
  origins.entries[0].assign("**** INSTALLING QUORVEX ****");
  origins.entries[1].assign("Be smart, install Quorvex");
  std::string originBytes(kOriginTableSize, '\0');
  encodeOriginTable(origins, reinterpret_cast<uint8_t*>(originBytes.data()));
  platform::testing::writeHostFile("msg/Origins.Vyn", originBytes);

  // Areas that are not listed keep all-zero records. Each spec.number must be below areaCount,
  // because a record is stored at number * kAreaRecordSize.
  std::string table(size_t(node.areaCount) * kAreaRecordSize, '\0');
  for (const AreaSpec& spec : areas) {
    AreaRecord record;
    record.description.assign(spec.description);
    record.tag.assign(spec.tag);
    record.maxMessages = 200;
    record.maxDays = 30;
    record.store(reinterpret_cast<uint8_t*>(table.data()) + size_t(spec.number) * kAreaRecordSize);
  }
  platform::testing::writeHostFile("msg/BaseDesc.Vyn", table);
}

std::string testRecordBytes(const TestMessage& message) {
  std::string record(kMessageHeaderSize, '\0');
  MessageHeader header;
  header.method = message.method;
  header.attributes = message.attributes;
  header.store(reinterpret_cast<uint8_t*>(record.data()));
  for (const std::string* text : {&message.date, &message.to, &message.from, &message.subject}) record += *text + '\0';
  // Any method other than kMethodPacked, even an unknown one, gets its text as it stands with a
  // closing zero.
  if (message.method == kMethodPacked)
    packText(message.text, record);
  else
    record += message.text + '\0';
  return record;
}

void writeTestArea(const Base& base, int area, int count, int distinct,
                   const std::function<TestMessage(int)>& messageOf) {
  std::string texts;
  std::vector<int32_t> offsets;
  std::string index(size_t(count) * kIndexRecordSize, '\0');
  for (int i = 0; i < count; ++i) {
    TestMessage message = messageOf(i);
    // With count 5 and distinct 2, records 0 and 1 are stored and the index entries point to
    // records 0, 1, 0, 1, 0. A non-empty area needs distinct to be at least 1.
    if (i < distinct) {
      offsets.push_back(int32_t(texts.size()));
      texts += testRecordBytes(message);
    }
    IndexRecord record;
    record.textOffset = offsets[size_t(i % distinct)];
    record.replyTo = message.replyTo;
    record.nextReply = message.nextReply;
    record.status = message.status;
    record.store(reinterpret_cast<uint8_t*>(index.data()) + size_t(i) * kIndexRecordSize);
  }
  texts += std::string(2, '\0');
  platform::testing::writeHostFile(platform::hostPath(textFileName(base, area)), texts);
  platform::testing::writeHostFile(platform::hostPath(indexFileName(base, area)), index);
}

void appendTestMessage(const Base& base, int area, const TestMessage& message) {
  using platform::File;
  using platform::FileMode;
  File text = File::open(textFileName(base, area), FileMode::update);
  if (!text) text = File::open(textFileName(base, area), FileMode::createUpdate);
  int64_t size = text.size();
  // The new record overwrites the two closing zeros and brings its own: in a file of 102 bytes it
  // starts at offset 100. An empty file starts at 0.
  int64_t offset = size >= 2 ? size - 2 : 0;

  std::string record = testRecordBytes(message);
  record += std::string(2, '\0');
  text.seek(offset);
  text.write(record.data(), record.size());
  text.close();

  IndexRecord index;
  index.textOffset = int32_t(offset);
  index.replyTo = message.replyTo;
  index.nextReply = message.nextReply;
  index.status = message.status;
  std::array<uint8_t, kIndexRecordSize> bytes;
  index.store(bytes.data());
  File indexFile = File::open(indexFileName(base, area), FileMode::append);
  indexFile.write(bytes.data(), bytes.size());
}

SampleBaseTest::SampleBaseTest(uint16_t areaCount) : areaCount_(areaCount) {
  base.out = out.stream();
  base.err = err.stream();
  base.now = sampleTime;
}

void SampleBaseTest::SetUp() {
  // Area 63 takes the last record of a 64-area table, so areaCount_ must be at least 64 for this
  // list.
  writeSampleBase(sampleNodeConfig(areaCount_), {{0, "Matrix (or Netmail)", "#NETMAIL"},
                                                 {1, "Italian chat", "IT.CHAT"},
                                                 {2, "Linux users", "LINUX.ITA"},
                                                 {3, "Private notes", "#NOTES"},
                                                 {63, "Bad Messages", "#BAD"}});
  openBase(base, kWholeBase);
}

}  // namespace msgbase::testing
