// Opening a message and drawing it on the headless console, in an area of
// 32,767 messages (the most an area can number), against a budget of one 60 Hz
// frame (16.7 ms).
//
// BM_ViewMessage is one whole viewer call: the index record and the packed text
// read from the area's files, the text unpacked and split into lines, the full
// screen drawn and shown, and the first key taken. BM_ViewMessageAndScroll adds
// a page down and ten lines down. The baselines read the same index record and
// the same packed bytes from the same files, held open as the viewer holds
// them: BM_PreadRecordBytes with nothing decoded or drawn, BM_PreadAndUnpack
// with the text unpacked as well, so what is left of the viewer's time beside
// it is splitting and drawing. BM_OpenAndReadRecordBytes opens both files by
// their DOS names on every call, which alone costs about as much as a view.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <string>

#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "msgbase/pack.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_file.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/testing/scratch_dir.h"
#include "reader/config/reader_config.h"
#include "reader/session/session.h"
#include "reader/reading/viewer.h"

namespace {

constexpr int kArea = 1;
constexpr int kMessages = 32767;
constexpr int kDistinctTexts = 256;

// A reply of some 3 KB as echomail carries it: control lines, quotes, long
// paragraphs, a TAB, SEEN-BY and PATH lines.
std::string sampleText(int n) {
  std::string text = "\x01MSGID: 2:332/100.7 " + std::to_string(10000 + n) + "\r\x01REPLY: 2:332/500 1234\r";
  text += "Ciao Luca,\r\r";
  for (int i = 0; i < 12; ++i)
    text += " LB> Nel messaggio di ieri parlavi della configurazione del point e di come\r";
  text += "\r";
  for (int i = 0; i < 20; ++i)
    text += "Questa e' una riga lunga di testo che va a capo quando supera la larghezza dello schermo, "
            "con\tuna tabulazione. ";
  text += "\r\r--- Vellumor 1.05\r * Origin: Casa (2:332/100.7)\rSEEN-BY: 332/100 500\r\x01PATH: 332/100\r";
  return text;
}

struct ViewerBase {
  ViewerBase() {
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64), {{kArea, "Italian chat", "IT.CHAT"}});
    msgbase::openBase(base, msgbase::kWholeBase);
    // 256 distinct packed records; every message answers the one before it.
    msgbase::testing::writeTestArea(base, kArea, kMessages, kDistinctTexts, [](int m) {
      msgbase::testing::TestMessage message;
      message.date = "07 Mar 94  14:03:59";
      message.to = "Anna Verdi";
      message.subject = "Re: configurazione";
      message.text = sampleText(m);
      message.replyTo = int16_t(m > 0 ? m - 1 : 0);
      return message;
    });
  }
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
};

ViewerBase& viewerBase() {
  static ViewerBase instance;
  return instance;
}

struct Screen {
  explicit Screen(msgbase::Base& base) : console(backend), session(base, console, config) {
    session.state.userKnown = true;
    reader::enterArea(session, kArea);
  }
  platform::HeadlessBackend backend;
  platform::Console console{backend};
  reader::ReaderConfig config = reader::defaultReaderConfig();
  reader::Session session;
};

void viewLoop(benchmark::State& state, int pageDowns, int lineDowns) {
  ViewerBase& b = viewerBase();
  Screen screen(b.base);
  if (screen.session.state.messageCount != kMessages) state.SkipWithError("the area was not made");
  int message = kMessages - 1;
  for (auto _ : state) {
    for (int i = 0; i < pageDowns; ++i) screen.backend.extendedKey(platform::keys::scan::pageDown);
    for (int i = 0; i < lineDowns; ++i) screen.backend.extendedKey(platform::keys::scan::down);
    screen.backend.key('N');
    screen.session.state.currentMessage = int16_t(message);
    if (reader::viewMessage(screen.session, kArea, message) != reader::Command::next) state.SkipWithError("the viewer did not return N");
    // Walk backwards through the area, so every call reads another record.
    message = message > 0 ? message - 1 : kMessages - 1;
  }
}

void BM_ViewMessage(benchmark::State& state) { viewLoop(state, 0, 0); }
void BM_ViewMessageAndScroll(benchmark::State& state) { viewLoop(state, 1, 10); }

void BM_OpenAndReadRecordBytes(benchmark::State& state) {
  ViewerBase& b = viewerBase();
  std::array<uint8_t, 4096> bytes{};
  int message = kMessages - 1;
  for (auto _ : state) {
    platform::File index = platform::File::open(msgbase::indexFileName(b.base, kArea), platform::FileMode::read);
    index.seek(int64_t(message) * msgbase::kIndexRecordSize);
    index.readExact(bytes.data(), msgbase::kIndexRecordSize);
    msgbase::IndexRecord record;
    record.load(bytes.data());
    platform::File text = platform::File::open(msgbase::textFileName(b.base, kArea), platform::FileMode::read);
    text.seek(record.textOffset);
    benchmark::DoNotOptimize(text.read(bytes.data(), bytes.size()));
    message = message > 0 ? message - 1 : kMessages - 1;
  }
}

// The index record and 4 KiB of the text file from its offset, by pread from
// both files opened once; with `unpack` the text after the header texts
// unpacked too.
void preadLoop(benchmark::State& state, bool unpack) {
  ViewerBase& b = viewerBase();
  platform::File indexFile = platform::File::open(msgbase::indexFileName(b.base, kArea), platform::FileMode::read);
  platform::File textFile = platform::File::open(msgbase::textFileName(b.base, kArea), platform::FileMode::read);
  const int index = ::fileno(indexFile.stream()), text = ::fileno(textFile.stream());
  std::array<uint8_t, 4096> bytes{};
  std::string unpacked;
  unpacked.reserve(msgbase::kTextBufferSize);
  int message = kMessages - 1;
  for (auto _ : state) {
    ::pread(index, bytes.data(), msgbase::kIndexRecordSize, off_t(message) * msgbase::kIndexRecordSize);
    msgbase::IndexRecord record;
    record.load(bytes.data());
    const ssize_t got = ::pread(text, bytes.data(), bytes.size(), record.textOffset);
    if (unpack && got > 0) {
      // The four header texts end at their zero bytes.
      size_t at = msgbase::kMessageHeaderSize;
      for (int field = 0; field < 4 && at < size_t(got); ++field)
        while (at < size_t(got) && bytes[at++] != 0) {
        }
      msgbase::unpackText(std::span(bytes.data() + at, size_t(got) - at), unpacked);
      if (unpacked.size() < 3000) state.SkipWithError("the text was not unpacked");
    }
    benchmark::DoNotOptimize(bytes.data());
    benchmark::DoNotOptimize(unpacked.data());
    message = message > 0 ? message - 1 : kMessages - 1;
  }
}

void BM_PreadRecordBytes(benchmark::State& state) { preadLoop(state, false); }
void BM_PreadAndUnpack(benchmark::State& state) { preadLoop(state, true); }

BENCHMARK(BM_ViewMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMessageAndScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndReadRecordBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreadRecordBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreadAndUnpack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
