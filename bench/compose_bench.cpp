// Preparing a reply to the longest message a base holds (some 30,000 bytes)
// and loading it into the internal editor, against a budget of one 60 Hz frame
// (16.7 ms) for the two together.
//
// BM_QuoteMessage quotes the text line by line and writes the reply body to
// "MsgTmp"; BM_LoadIntoEditor reads that file and fills the editor's lines;
// BM_QuoteAndLoad is the two in a row, what the user waits for between "R" and
// the editor's screen. BM_ReadMessageBytes is the baseline: the same 30,000
// bytes read from a file with nothing done to them.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/dos_file.h"
#include "platform/testing/scratch_dir.h"
#include "reader/compose/message_text_file.h"
#include "reader/compose/reply_text.h"
#include "reader/editor/editor_text.h"

namespace {

constexpr size_t kMessageSize = 30000;
constexpr int kEditorLinesLoaded = 700 - 25;

// Echomail as it arrives: control lines, quoted lines, paragraphs longer than
// the quote width, empty lines, tearline, origin, SEEN-BY and PATH.
std::string longMessage() {
  std::string text = "\x01MSGID: 2:332/101 1a2b3c4d\r\x01PID: Demo 1.0\rCiao Mario,\r\r";
  for (int n = 0; text.size() < kMessageSize - 200; ++n) {
    if (n % 4 == 0) text += " MR> Nel messaggio di ieri parlavi della configurazione del point.\r";
    text += "Questa e' una riga lunga di testo che va a capo quando supera la larghezza della citazione, "
            "con parole che non finiscono mai.\r";
    if (n % 8 == 7) text += "\r";
  }
  text += "\r--- Demo 1.0\r * Origin: La BBS del lago (2:332/101)\rSEEN-BY: 332/100 101\r\x01PATH: 332/101\r";
  text.resize(kMessageSize - 1, '.');
  return text;
}

struct Fixture {
  Fixture() : text(longMessage()) {
    platform::File file = platform::File::open("Message.Txt", platform::FileMode::create);
    file.write(text.data(), text.size());
  }
  platform::testing::ScratchDir dir;
  std::string text;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::string readWhole(std::string_view dosName) {
  platform::File file = platform::File::open(dosName, platform::FileMode::read);
  std::string bytes(size_t(file.size()), '\0');
  bytes.resize(file.read(bytes.data(), bytes.size()));
  return bytes;
}

void quote(const std::string& text) {
  reader::ReplyTextOptions options;
  options.quoteKludges = true;
  options.closingLine = true;
  std::string body;
  reader::writeReplyText(text, "LB>", "You, Luca Bianchi, on 01 Jan 95  10:00:00 wrote:", options, body);
  reader::writeMessageTextFile(body);
}

reader::EditorText load() { return reader::loadEditorText(readWhole("MsgTmp"), kEditorLinesLoaded); }

void BM_ReadMessageBytes(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(readWhole("Message.Txt"));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_ReadMessageBytes)->Unit(benchmark::kMicrosecond);

void BM_QuoteMessage(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) quote(f.text);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_QuoteMessage)->Unit(benchmark::kMicrosecond);

void BM_LoadIntoEditor(benchmark::State& state) {
  Fixture& f = fixture();
  quote(f.text);
  for (auto _ : state) benchmark::DoNotOptimize(load());
  state.counters["lines"] = double(load().lines.size());
}
BENCHMARK(BM_LoadIntoEditor)->Unit(benchmark::kMicrosecond);

void BM_QuoteAndLoad(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    quote(f.text);
    benchmark::DoNotOptimize(load());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_QuoteAndLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
