// Packing and unpacking of message texts over a corpus of a few MiB of mixed
// Italian and English FidoNet mail, beside memcpy of the same bytes and beside
// two plain expansions of the packed bytes by table copies: one packed byte a
// step, and two packed bytes a step (as the unpacker takes an escape and its
// byte). Neither is a limit of the format: they are simple loops that do
// less than the unpacker, a yardstick for its cost. Every benchmark counts the
// unpacked text bytes, so their rates compare directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "msgbase/pack.h"

namespace {

constexpr size_t kCorpusBytes = 4 << 20;

class CorpusWriter {
 public:
  explicit CorpusWriter(uint32_t seed) : random_(seed) {}

  std::string message() {
    std::string m;
    kludges(m);
    const int paragraphs = pick(2, 6);
    for (int p = 0; p < paragraphs; ++p) {
      if (chance(35)) quote(m);
      paragraph(m);
      m += '\r';
    }
    m += "--- Vellumor 1.05\r";
    m += " * Origin: ";
    sentence(m, pick(3, 8));
    m += " (2:332/" + std::to_string(pick(1, 999)) + "." + std::to_string(pick(0, 99)) + ")\r";
    m += "SEEN-BY: 332/1";
    for (int n = pick(4, 30); n > 0; --n) m += " " + std::to_string(pick(1, 999));
    m += "\r\x01PATH: 332/1 " + std::to_string(pick(1, 999)) + "\r";
    return m;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <size_t N>
  const char* any(const char* const (&words)[N]) {
    return words[pick(0, int(N) - 1)];
  }

  void kludges(std::string& m) {
    char line[80];
    std::snprintf(line, sizeof line, "\x01MSGID: 2:332/%d.%d %08x\r", pick(1, 999), pick(0, 9), unsigned(random_()));
    m += line;
    if (chance(60)) {
      std::snprintf(line, sizeof line, "\x01REPLY: 2:332/%d %08x\r", pick(1, 999), unsigned(random_()));
      m += line;
    }
    m += chance(50) ? "\x01PID: Vellumor 1.05\r" : "\x01" "CHRS: IBMPC 2\r";
  }

  void sentence(std::string& m, int words) {
    // CP437: a grave, e grave, e acute, o grave, u grave.
    static const char* const italian[] = {
        "che",      "della",     "questo",   "perch\x82",  "anche",    "messaggio", "giornata", "ciao",
        "tutti",    "bella",     "sempre",   "qualcosa",   "citt\x85", "caff\x8A",   "pi\x97",   "nodo",
        "point",    "posta",     "risposta", "grazie",     "ancora",   "gi\x85",    "stazione", "informazione",
        "sono",     "abbiamo",   "problema", "programma",  "lettore",  "rete",      "collegamento", "era",
        "ho",       "hanno",     "quando",   "ottimo",     "momento",  "nell'area", "un",       "po'",
        "settimana", "modem",    "chiamata", "ragazzi",    "fatto",    "pu\x95",    "strada",   "sar\x85"};
    static const char* const english[] = {
        "the",     "message",  "area",    "with",  "mail",    "point", "node",    "about", "this", "that",
        "reply",   "system",   "modem",   "night", "program", "which", "there",   "would", "net",  "echo",
        "reading", "question", "thanks",  "time",  "BBS",     "file",  "request", "sysop", "have", "from"};
    const bool english_ = chance(40);
    for (int w = 0; w < words; ++w) {
      if (w) m += chance(8) ? ", " : " ";
      m += english_ ? any(english) : any(italian);
    }
  }

  void paragraph(std::string& m) {
    for (int lines = pick(2, 8); lines > 0; --lines) {
      sentence(m, pick(6, 12));
      m += chance(30) ? ". " : (chance(20) ? "!" : ".");
      if (chance(5)) m += " :-)";
      m += '\r';
    }
  }

  void quote(std::string& m) {
    for (int lines = pick(1, 4); lines > 0; --lines) {
      m += " MR> ";
      sentence(m, pick(5, 10));
      m += '\r';
    }
    m += '\r';
  }

  std::mt19937 random_;
};

struct Corpus {
  std::vector<std::string> texts;
  std::string packed;
  std::vector<std::pair<size_t, size_t>> packedSpans;  // offset and size of each packed text
  std::string joined;                                   // all texts, one after the other
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus c;
    CorpusWriter writer(20240611);
    while (c.joined.size() < kCorpusBytes) {
      c.texts.push_back(writer.message());
      c.joined += c.texts.back();
      const size_t offset = c.packed.size();
      msgbase::packText(c.texts.back(), c.packed);
      c.packedSpans.emplace_back(offset, c.packed.size() - offset);
    }
    return c;
  }();
  return c;
}

void setCounters(benchmark::State& state, const Corpus& c) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.joined.size()));
  state.counters["packed_ratio"] = double(c.packed.size()) / double(c.joined.size());
}

void BM_PackText(benchmark::State& state) {
  const Corpus& c = corpus();
  std::string out;
  out.reserve(c.packed.size());
  for (auto _ : state) {
    out.clear();
    for (const std::string& text : c.texts) msgbase::packText(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  setCounters(state, c);
}

void BM_UnpackText(benchmark::State& state) {
  const Corpus& c = corpus();
  const auto* packed = reinterpret_cast<const uint8_t*>(c.packed.data());
  std::string text;
  text.reserve(msgbase::kTextBufferSize);
  for (auto _ : state) {
    for (auto [offset, size] : c.packedSpans) {
      msgbase::unpackText(std::span(packed + offset, size), text);
      benchmark::DoNotOptimize(text.data());
    }
  }
  setCounters(state, c);
}

// The first 64 packed bytes of every text, as the thread view and the MSGID
// readers unpack them for the control lines at a text's start: short runs,
// where what one call costs beside its bytes shows. Counted in calls.
void BM_UnpackTextStarts(benchmark::State& state) {
  const Corpus& c = corpus();
  const auto* packed = reinterpret_cast<const uint8_t*>(c.packed.data());
  std::string text;
  for (auto _ : state) {
    for (auto [offset, size] : c.packedSpans) {
      msgbase::unpackText(std::span(packed + offset, std::min<size_t>(size, 64)), text);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.packedSpans.size()));
}

// A table copy one packed byte a step: every packed byte as a fixed 8-byte
// table word copied out, the output moved on by the entry's length, with
// nothing else (no escapes, no terminator, no limit, entries past 8 characters
// cut). unpackText does all of that as well. Each step waits on the output
// position of the one before, so a loop that takes two bytes a step (below)
// beats it.
struct FixedWidthTable {
  std::array<uint64_t, 256> words{};
  std::array<uint8_t, 256> lengths{};
};

const FixedWidthTable& fixedWidthTable() {
  static const FixedWidthTable t = [] {
    FixedWidthTable t;
    for (int b = 0; b < 256; ++b) {
      std::string chars = b < 0x80 ? std::string(1, char(b)) : std::string(msgbase::dictionaryEntry(b - 0x80));
      chars.resize(std::min<size_t>(chars.size(), sizeof(uint64_t)));
      std::memcpy(&t.words[size_t(b)], chars.data(), chars.size());
      t.lengths[size_t(b)] = uint8_t(chars.size());
    }
    return t;
  }();
  return t;
}

void BM_UnpackBaselineTableCopy(benchmark::State& state) {
  const Corpus& c = corpus();
  const FixedWidthTable& t = fixedWidthTable();
  const auto* packed = reinterpret_cast<const uint8_t*>(c.packed.data());
  std::vector<uint8_t> text(msgbase::kTextBufferSize * 8 + sizeof(uint64_t));
  for (auto _ : state) {
    for (auto [offset, size] : c.packedSpans) {
      uint8_t* o = text.data();
      for (const uint8_t* p = packed + offset, *end = p + size; p < end; ++p) {
        std::memcpy(o, &t.words[*p], sizeof(uint64_t));
        o += t.lengths[*p];
      }
      benchmark::DoNotOptimize(text.data());
      benchmark::ClobberMemory();
    }
  }
  setCounters(state, c);
}

// A table copy two packed bytes a step: the 65,536 pairs of packed bytes
// each as 16 characters and their number, copied out whole, the output moved
// on by the number; nothing else, as above (an escape's pair gives the two
// bytes' own entries, not the character it stands for).
struct PairTable {
  std::vector<std::array<uint8_t, 16>> chars = std::vector<std::array<uint8_t, 16>>(65536);
  std::vector<uint8_t> lengths = std::vector<uint8_t>(65536);
};

const PairTable& pairTable() {
  static const PairTable t = [] {
    const FixedWidthTable& one = fixedWidthTable();
    PairTable t;
    for (int first = 0; first < 256; ++first)
      for (int second = 0; second < 256; ++second) {
        const uint16_t pair = uint16_t(first | second << 8);  // as a little-endian load gives it
        std::array<uint8_t, 16>& out = t.chars[pair];
        std::memcpy(out.data(), &one.words[size_t(first)], sizeof(uint64_t));
        std::memcpy(out.data() + one.lengths[size_t(first)], &one.words[size_t(second)], sizeof(uint64_t));
        t.lengths[pair] = uint8_t(one.lengths[size_t(first)] + one.lengths[size_t(second)]);
      }
    return t;
  }();
  return t;
}

void BM_UnpackBaselinePairTableCopy(benchmark::State& state) {
  const Corpus& c = corpus();
  const PairTable& t = pairTable();
  const auto* packed = reinterpret_cast<const uint8_t*>(c.packed.data());
  std::vector<uint8_t> text(msgbase::kTextBufferSize * 8 + 16);
  for (auto _ : state) {
    for (auto [offset, size] : c.packedSpans) {
      uint8_t* o = text.data();
      const uint8_t* p = packed + offset;
      const uint8_t* const end = p + size;
      for (; p + 2 <= end; p += 2) {
        uint16_t pair;
        std::memcpy(&pair, p, sizeof pair);
        std::memcpy(o, t.chars[pair].data(), 16);
        o += t.lengths[pair];
      }
      if (p < end) {
        std::memcpy(o, t.chars[*p].data(), 8);
        o += fixedWidthTable().lengths[*p];
      }
      benchmark::DoNotOptimize(text.data());
      benchmark::ClobberMemory();
    }
  }
  setCounters(state, c);
}

void BM_Memcpy(benchmark::State& state) {
  const Corpus& c = corpus();
  std::vector<char> copy(c.joined.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), c.joined.data(), c.joined.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  setCounters(state, c);
}

BENCHMARK(BM_PackText);
BENCHMARK(BM_UnpackText);
BENCHMARK(BM_UnpackTextStarts);
BENCHMARK(BM_UnpackBaselineTableCopy);
BENCHMARK(BM_UnpackBaselinePairTableCopy);
BENCHMARK(BM_Memcpy);

}  // namespace

BENCHMARK_MAIN();
