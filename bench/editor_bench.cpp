// The internal editor: opening a 30,000-byte text and typing one character.
//
// BM_ReadText is the baseline: the text file read whole. BM_LoadText adds the
// split into the editor's lines with wrapping and TABs; BM_LoadAndShowText also
// makes the editor's view and draws its first screen on the headless console.
//
// BM_TypeOneCharacter types one character in the middle of a line of a
// 600-line text with the terminal backend on a pseudo-terminal, and counts the
// bytes that reach the terminal (counter "bytes") and the time of the key and
// the flush (manual time; the read on the other side is not counted). Each
// character is taken back with Backspace outside the measurement.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "bench/pty_counter.h"
#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/testing/scratch_dir.h"
#include "reader/editor/editor_screen.h"
#include "reader/editor/internal_editor.h"
#include "reader/editor/text_file.h"

namespace {

constexpr std::string_view kTextFile = "MsgTmp";
constexpr int kMaxLines = reader::kEditorLineSlots - 25;

// A reply as the editor gets it: control lines, quoted lines, long paragraphs
// with a TAB, some 30,000 bytes in all.
std::string replyText(size_t bytes) {
  std::string text = "\x01REPLY: 2:332/500 1234\r\x01MSGID: 2:332/100.7 5678\rCiao Luca,\r\r";
  while (text.size() < bytes) {
    for (int i = 0; i < 6; ++i) text += " LB> Nel messaggio di ieri parlavi della configurazione del point\r";
    text += "\r";
    text += "Questa e' una riga lunga di testo che va a capo quando supera la larghezza dello schermo, con\tuna "
            "tabulazione, e poi continua ancora per un bel pezzo prima di finire.\r\r";
  }
  text.resize(bytes);
  return text;
}

// The sample base, in a scratch directory that is current for the run.
struct SampleBase {
  SampleBase() {
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64), {{1, "Italian chat", "IT.CHAT"}});
    msgbase::openBase(base, msgbase::kWholeBase);
  }
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
};

msgbase::Base& sampleBase() {
  static SampleBase instance;
  return instance.base;
}

// A session over the sample base on a console.
struct EditorBench {
  explicit EditorBench(platform::ConsoleBackend& backend) : console(backend), session(sampleBase(), console, config) {}
  platform::Console console;
  reader::ReaderConfig config = reader::defaultReaderConfig();
  reader::Session session;
};

void BM_ReadText(benchmark::State& state) {
  platform::HeadlessBackend backend;
  EditorBench bench(backend);
  reader::writeWholeFile(kTextFile, replyText(30000));
  for (auto _ : state) benchmark::DoNotOptimize(reader::readWholeFile(kTextFile));
}

void BM_LoadText(benchmark::State& state) {
  platform::HeadlessBackend backend;
  EditorBench bench(backend);
  reader::writeWholeFile(kTextFile, replyText(30000));
  for (auto _ : state) benchmark::DoNotOptimize(reader::loadEditorText(*reader::readWholeFile(kTextFile), kMaxLines));
}

void BM_LoadAndShowText(benchmark::State& state) {
  platform::HeadlessBackend backend;
  EditorBench bench(backend);
  reader::writeWholeFile(kTextFile, replyText(30000));
  for (auto _ : state) {
    reader::EditorView view(bench.session, "Luca Bianchi",
                            reader::loadEditorText(*reader::readWholeFile(kTextFile), kMaxLines));
    reader::drawEditorScreen(view);
    bench.console.flush();
  }
}

// What the editor's waiting loop does before it looks for the next key.
void readyForNextKey(reader::EditorView& view) {
  reader::placeEditorCursor(view);
  reader::showClock(view.ctx);
  view.ctx.console.flush();
}

void BM_TypeOneCharacter(benchmark::State& state) {
  bench::PtyCounter pty;
  platform::TerminalBackend terminal{platform::TerminalOptions{pty.device(), "xterm-256color", false, false}};
  EditorBench bench(terminal);
  std::string text;
  for (int i = 0; i < 600; ++i)
    text += i % 3 ? " LB> Nel messaggio di ieri parlavi della configurazione del point " + std::to_string(i) + "\r"
                  : "Questa e' una riga di testo scritto dall'utente, la numero " + std::to_string(i) + ".\r";
  reader::EditorView view(bench.session, "Luca Bianchi", reader::loadEditorText(text, 600));
  view.topLine = 290;
  view.cursorRow = 10;
  view.cursorColumn = 30;
  reader::drawEditorScreen(view);
  readyForNextKey(view);
  pty.settle();
  size_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    reader::applyEditorKey(view, {'x', 0});
    readyForNextKey(view);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    bytes += pty.settle();
    reader::applyEditorKey(view, {platform::keys::backspace, 0});
    readyForNextKey(view);
    pty.settle();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ReadText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAndShowText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOneCharacter)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
