// A page of the message list in an area of 32,767 messages, the same area's
// thread view opened (every message's links and MSGID and REPLY lines read and
// the trees made) and a page of the area list in a base of 32,768 areas, drawn
// on the headless console, beside the baselines of writing a whole screen of
// text into the same console and of reading the thread view's area files raw.
// The goal of each list is to stay well under one 60 Hz frame (16.7 ms); the
// thread view's first opening aims at a few times the raw read of its files.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_file.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/testing/scratch_dir.h"
#include "reader/reading/area_selection.h"
#include "reader/reading/message_list.h"
#include "reader/reading/thread_list.h"
#include "reader/session/session.h"

namespace {

constexpr int kAreas = 32768;
constexpr int kMessages = 32767;
constexpr int kListArea = 1;
constexpr int kThreadArea = 2;
constexpr int kDiscussion = 8;  // messages in each discussion of the thread area

// An area holding `count` short plain messages; every seventh is deleted and
// every fifth is to the user.
void writeLargeArea(const msgbase::Base& base, int area, int count) {
  msgbase::testing::writeTestArea(base, area, count, count, [](int i) {
    msgbase::testing::TestMessage message;
    message.method = msgbase::kMethodPlain;
    message.attributes = 0;
    message.status = msgbase::kStatusStored | (i % 7 == 0 ? msgbase::kStatusDeleted : 0);
    message.to = i % 5 == 0 ? "Mario Rossi" : "All";
    message.from = "Sender number " + std::to_string(i);
    message.subject = "Subject of message " + std::to_string(i) + " in the large area";
    return message;
  });
}

// Discussions of eight packed messages of some 600 characters, each answer
// under an earlier message of its discussion; two answers in three are linked
// by the index, the others by their REPLY line alone.
void writeThreadArea(const msgbase::Base& base, int area, int count) {
  msgbase::testing::writeTestArea(base, area, count, count, [](int i) {
    msgbase::testing::TestMessage message;
    const int start = i - i % kDiscussion;
    const int parent = i % kDiscussion ? start + (i % kDiscussion - 1) / 2 : -1;
    message.text = "\x01MSGID: 2:332/100 " + std::to_string(100000 + i) + "\r";
    if (parent >= 0) {
      message.text += "\x01REPLY: 2:332/100 " + std::to_string(100000 + parent) + "\r";
      if (i % 3 != 0 && parent > 0) message.replyTo = int16_t(parent);
    }
    message.text += "\x01PID: Bench 1.0\r";
    while (message.text.size() < 600) message.text += "Una riga di testo della discussione, come tante altre.\r";
    message.from = "Sender number " + std::to_string(i % 300);
    message.subject = (parent >= 0 ? "Re: Discussion " : "Discussion ") + std::to_string(start / kDiscussion);
    return message;
  });
}

struct LargeBase {
  LargeBase() {
    std::vector<msgbase::testing::AreaSpec> areas;
    for (int area = 0; area < kAreas; area += 3)
      areas.push_back({area, "Area number " + std::to_string(area), "AREA." + std::to_string(area)});
    areas.push_back({kListArea, "The large area", "LARGE.AREA"});
    areas.push_back({kThreadArea, "The threaded area", "THREADED.AREA"});
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(uint16_t(kAreas)), areas);
    msgbase::openBase(base, msgbase::kWholeBase);
    writeLargeArea(base, kListArea, kMessages);
    writeThreadArea(base, kThreadArea, kMessages);
    backend.setIdlePollLimit(1000);
    reader::setUpScreen(session.screen);
    session.state.userKnown = true;
  }

  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  platform::HeadlessBackend backend;
  reader::ReaderConfig config = reader::defaultReaderConfig();
  platform::Console console{backend};
  reader::Session session{base, console, config};
};

// Made once, by the first benchmark that runs, and removed by main().
std::unique_ptr<LargeBase> large;

LargeBase& largeBase() {
  if (!large) large = std::make_unique<LargeBase>();
  return *large;
}

void BM_MessageListPage(benchmark::State& state) {
  LargeBase& large = largeBase();
  reader::ReaderState& reader = large.session.state;
  reader::enterArea(large.session, kListArea);
  int message = 30000;
  for (auto _ : state) {
    reader.currentMessage = int16_t(message);
    large.backend.key(platform::keys::escape);
    reader::messageList(large.session);
    message = (message + 23) % kMessages;  // a different page each time
  }
}
BENCHMARK(BM_MessageListPage)->Unit(benchmark::kMicrosecond);

// The thread view opened on a message deep in the area, its first page drawn:
// the first time in a run (every text's control lines read), and again (the
// trees kept).
void openThreadViews(benchmark::State& state, bool forgetLinks) {
  LargeBase& large = largeBase();
  reader::ReaderState& reader = large.session.state;
  reader::enterArea(large.session, kThreadArea);
  int message = 30000;
  for (auto _ : state) {
    if (forgetLinks) reader.threads = {};
    reader.currentMessage = int16_t(message);
    large.backend.key(platform::keys::escape);
    reader::threadList(large.session);
    message = (message + 23) % kMessages;
  }
}

void BM_ThreadViewFirstOpen(benchmark::State& state) { openThreadViews(state, true); }
BENCHMARK(BM_ThreadViewFirstOpen)->Unit(benchmark::kMicrosecond);

void BM_ThreadViewOpen(benchmark::State& state) { openThreadViews(state, false); }
BENCHMARK(BM_ThreadViewOpen)->Unit(benchmark::kMicrosecond);

// The baseline of the thread view: the area's two files read raw, whole, in
// blocks of 1 MiB, as any view that looks at every message's text must at
// least do.
void BM_BaselineReadThreadAreaFiles(benchmark::State& state) {
  LargeBase& large = largeBase();
  std::vector<uint8_t> block(1 << 20);
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& name : {msgbase::indexFileName(large.base, kThreadArea), msgbase::textFileName(large.base, kThreadArea)}) {
      platform::File file = platform::File::open(name, platform::FileMode::read);
      while (const size_t got = file.read(block.data(), block.size())) bytes += int64_t(got);
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BaselineReadThreadAreaFiles)->Unit(benchmark::kMicrosecond);

void BM_AreaListPage(benchmark::State& state) {
  LargeBase& large = largeBase();
  large.session.state.currentArea = kListArea;
  int first = 30000;
  for (auto _ : state) {
    large.backend.key(platform::keys::escape);
    benchmark::DoNotOptimize(reader::selectArea(large.session, false, false, first));
    first = (first + 24 * 7) % kAreas;  // pages in windows of the table not loaded yet
  }
}
BENCHMARK(BM_AreaListPage)->Unit(benchmark::kMicrosecond);

// The baseline: a whole screen of 80-column rows written into the same
// console and shown, as any full-screen list must at least do.
void BM_BaselineScreenOfText(benchmark::State& state) {
  LargeBase& large = largeBase();
  reader::ScreenContext& ctx = large.session.screen;
  const std::string row(80, 'x');
  for (auto _ : state) {
    reader::clearScreen(ctx);
    for (int r = 1; r <= 25; ++r) reader::writeGlyphs(ctx, 1, r, row);
    large.console.flush();
  }
}
BENCHMARK(BM_BaselineScreenOfText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  large.reset();  // the scratch directory goes with it
  return 0;
}
