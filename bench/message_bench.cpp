// Storing and reading back whole messages through the base, beside plain file
// copies of the same bytes, and the cost of one `quorvex post` process beside
// `true`.
//
// BM_WriteMessages stores 10,000 messages of mixed sizes (60 bytes to 12 KiB,
// most of them short, as mail is) into one echomail area, each from its own
// text file; BM_CopyBodies reads the same files and appends their bytes to one
// plain file. BM_FetchMessages reads the 10,000 messages back whole, with their
// addresses; BM_ReadCopies reads the same bytes back from the plain file, one
// message at a time. Items are messages, so the rates compare directly.
//
// BM_FetchFullArea reads every message of an area of 32,767 messages (the most
// an area numbers) whole, in order; BM_ReadFullAreaBytes reads the same index
// records and the same record bytes from the same files with plain stdio,
// nothing decoded.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/run_process.h"
#include "msgbase/area_table.h"
#include "msgbase/base.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/message_writer.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/testing/scratch_dir.h"

namespace {

constexpr int kMessages = 10'000;
constexpr int kBodyFiles = 256;  // the bodies cycle through these files
constexpr int kArea = 1;
constexpr int kFullArea = 2;
constexpr int kFullAreaMessages = 32767;
constexpr int kFullAreaRecords = 256;  // distinct records of the full area

std::string body(std::mt19937& random) {
  static const char* const words[] = {"ciao", "a", "tutti", "che", "bella", "giornata", "il", "messaggio", "del",
                                      "point", "mail", "reply", "the", "area", "sysop", "nodo", "questa", "sera",
                                      "modem", "grazie", "perch\x82", "citt\x85", "settimana", "BBS"};
  // Mostly short messages, some long ones: the length is cubed from a uniform draw.
  double u = std::uniform_real_distribution<double>(0, 1)(random);
  size_t length = 60 + size_t(u * u * u * 12228);
  std::string text;
  while (text.size() < length) {
    for (int w = std::uniform_int_distribution<int>(6, 12)(random); w > 0; --w) {
      text += words[random() % (sizeof words / sizeof *words)];
      text += ' ';
    }
    text.back() = '\n';
  }
  return text;
}

// A sample base with its body files, in a scratch directory, for the process's life.
struct Fixture {
  Fixture() {
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64),
                                      {{kArea, "Italian chat", "IT.CHAT"}, {kFullArea, "Full area", "FULL.AREA"}});
    // The bodies lie in a directory of their own, so the home directory holds
    // about as much as a point's: every base file name is looked up in it.
    platform::testing::makeHostDir("bodies");
    std::mt19937 random(1994);
    for (int i = 0; i < kBodyFiles; ++i) {
      names.push_back("bodies/" + std::to_string(i) + ".txt");
      bodies.push_back(body(random));
      platform::testing::writeHostFile(names.back(), bodies.back());
    }
    std::string copies;
    for (int m = 0; m < kMessages; ++m) copies += bodies[m % kBodyFiles];
    platform::testing::writeHostFile("copies.bin", copies);
    totalBytes = int64_t(copies.size());
    msgbase::openBase(base, msgbase::kWholeBase);
    msgbase::testing::writeTestArea(base, kFullArea, kFullAreaMessages, kFullAreaRecords, fullAreaMessage);
    for (int r = 0; r < kFullAreaRecords; ++r)
      fullAreaRecordSizes.push_back(msgbase::testing::testRecordBytes(fullAreaMessage(r)).size());
  }

  static msgbase::testing::TestMessage fullAreaMessage(int m) {
    msgbase::testing::TestMessage message;
    message.to = "All";
    message.subject = "Re: configurazione";
    std::mt19937 random(uint32_t(m % kFullAreaRecords));
    message.text = body(random);
    for (char& c : message.text)
      if (c == '\n') c = '\r';
    message.text += "--- Vellumor 1.05\r * Origin: Casa (2:332/100.7)\r";
    return message;
  }

  void emptyArea() {
    platform::removeFile(msgbase::textFileName(base, kArea));
    platform::removeFile(msgbase::indexFileName(base, kArea));
    platform::removeFile(msgbase::baseFile(base, "DestPtr.Vyn"));
  }

  void writeAll() {
    msgbase::MessageToWrite message;
    message.area = kArea;
    message.fromName = "Mario Rossi";
    message.toName = "All";
    message.subject = "Prova";
    message.quiet = true;
    for (int m = 0; m < kMessages; ++m) {
      message.textFile = names[m % kBodyFiles];
      msgbase::postMessage(base, message);
    }
  }

  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  std::vector<std::string> names, bodies;
  std::vector<size_t> fullAreaRecordSizes;
  int64_t totalBytes = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void count(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
  state.SetBytesProcessed(int64_t(state.iterations()) * fixture().totalBytes);
}

void BM_WriteMessages(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.emptyArea();
    state.ResumeTiming();
    f.writeAll();
  }
  count(state);
}

void BM_CopyBodies(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    std::FILE* out = std::fopen("copied.bin", "wb");
    for (int m = 0; m < kMessages; ++m) {
      std::FILE* in = std::fopen(f.names[m % kBodyFiles].c_str(), "rb");
      size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
      std::fclose(in);
      std::fwrite(buffer.data(), 1, got, out);
    }
    std::fclose(out);
  }
  count(state);
}

void BM_FetchMessages(benchmark::State& state) {
  Fixture& f = fixture();
  f.emptyArea();
  f.writeAll();
  for (auto _ : state)
    for (int m = 0; m < kMessages; ++m) benchmark::DoNotOptimize(msgbase::fetchMessage(f.base, kArea, m));
  count(state);
}

void BM_ReadCopies(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    std::FILE* in = std::fopen("copies.bin", "rb");
    int64_t position = 0;
    for (int m = 0; m < kMessages; ++m) {
      size_t size = f.bodies[m % kBodyFiles].size();
      ::fseeko(in, off_t(position), SEEK_SET);
      benchmark::DoNotOptimize(std::fread(buffer.data(), 1, size, in));
      position += int64_t(size);
    }
    std::fclose(in);
  }
  count(state);
}

void BM_FetchFullArea(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    for (int m = 0; m < kFullAreaMessages; ++m) benchmark::DoNotOptimize(msgbase::fetchMessage(f.base, kFullArea, m));
  state.SetItemsProcessed(int64_t(state.iterations()) * kFullAreaMessages);
}

void BM_ReadFullAreaBytes(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<uint8_t> buffer(1 << 16);
  const std::string indexName = platform::hostPath(msgbase::indexFileName(f.base, kFullArea));
  const std::string textName = platform::hostPath(msgbase::textFileName(f.base, kFullArea));
  for (auto _ : state) {
    std::FILE* index = std::fopen(indexName.c_str(), "rb");
    std::FILE* text = std::fopen(textName.c_str(), "rb");
    for (int m = 0; m < kFullAreaMessages; ++m) {
      ::fseeko(index, off_t(m) * off_t(msgbase::kIndexRecordSize), SEEK_SET);
      std::fread(buffer.data(), 1, msgbase::kIndexRecordSize, index);
      msgbase::IndexRecord record;
      record.load(buffer.data());
      ::fseeko(text, off_t(record.textOffset), SEEK_SET);
      benchmark::DoNotOptimize(std::fread(buffer.data(), 1, f.fullAreaRecordSizes[size_t(m % kFullAreaRecords)], text));
    }
    std::fclose(index);
    std::fclose(text);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFullAreaMessages);
}

void BM_QuorvexPostProcess(benchmark::State& state) {
  Fixture& f = fixture();
  f.emptyArea();
  int posted = 0;
  for (auto _ : state) {
    if (++posted == msgbase::kMaxMessagesPerArea) {
      state.PauseTiming();
      f.emptyArea();
      posted = 1;
      state.ResumeTiming();
    }
    if (runToEnd({QUORVEX_PROGRAM, "post", "1", "bodies/0.txt", "0", "All", "Prova", "0", "0", "0", "0"}) != 0) {
      state.SkipWithError("quorvex post failed");
      break;
    }
  }
}

void BM_TrueProcess(benchmark::State& state) {
  for (auto _ : state)
    if (runToEnd({"/bin/true"}) != 0) {
      state.SkipWithError("true failed");
      break;
    }
}

// Wall-clock time throughout: the work is in system calls and child processes.
BENCHMARK(BM_WriteMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyBodies)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCopies)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchFullArea)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFullAreaBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuorvexPostProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TrueProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
