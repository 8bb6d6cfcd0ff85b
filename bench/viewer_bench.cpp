// Opening a message and drawing it on the headless console, in an area of
// 32,767 messages (the most an area can number), against a budget of one 60 Hz
// frame (16.7 ms).
//
// BM_ViewMessage is one whole viewer call: the index record and the packed text
// read from the area's files, the text unpacked and split into lines, the full
// screen drawn and shown, and the first key taken. BM_ViewMessageAndScroll adds
// a page down and ten lines down. BM_ReadRecordBytes is the baseline: the same
// index record and the same packed bytes read from the same files with nothing
// decoded or drawn.
#include <benchmark/benchmark.h>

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

void BM_ReadRecordBytes(benchmark::State& state) {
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

BENCHMARK(BM_ViewMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMessageAndScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRecordBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
