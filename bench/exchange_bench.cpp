// The mail exchange beside a real tosser, each as its own process, on the
// same mail in the same run:
//
// BM_ImportOurs tosses one packet of 10,000 echomail messages with `quorvex
// import` into an empty area; BM_ImportCrashmail tosses the same packet with
// crashmail into a JAM area. BM_ExportOurs/N exports N new messages written
// at the point (1,000, 10,000 or 100,000, in areas of at most 25,000) with
// `quorvex export`; BM_ExportCrashmail/N scans as many new messages of a *.MSG
// area with crashmail. Both send raw packets to the boss. Set-up happens
// outside the timed part; the times are wall-clock times of the child
// processes.
//
// BM_ImportGrowth tosses 1,000 to 100,000 echomail in four areas, for the
// cost per message at each size.
//
// BM_ImportPeakMemory tosses a packet of 10 MB and one of 100 MB (messages of
// 10 KB) and reports the peak resident memory of the process: it must not
// grow with the packet. BM_ExportPeakMemory/N reports the peak resident memory
// of `quorvex export` and of crashmail's scan of the same N messages.
// BM_ImportMemoryBesideCrashmail tosses one packet of 100,000 echomail, four
// areas taking turns, every other message a reply to an earlier one of its
// area, with `quorvex import` and with crashmail (JAM areas), and reports the
// peak resident memory of each.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "exchange/testing/child_run.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/area_commands.h"
#include "msgbase/testing/test_base.h"
#include "platform/format.h"
#include "platform/testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using exchange::testing::echomailFrom;
using exchange::testing::packetBytes;
using platform::testing::writeHostFile;

constexpr int kMessages = 10'000;

std::string body(std::mt19937& random, size_t length) {
  static const char* const words[] = {"ciao", "a", "tutti", "che", "bella", "giornata", "il", "messaggio", "del",
                                      "point", "mail", "reply", "the", "area", "sysop", "nodo", "questa", "sera",
                                      "modem", "grazie", "perch\x82", "citt\x85", "settimana", "BBS"};
  std::string text;
  while (text.size() < length) {
    for (int w = std::uniform_int_distribution<int>(6, 12)(random); w > 0; --w) {
      text += words[random() % (sizeof words / sizeof *words)];
      text += ' ';
    }
    text.back() = '\r';
  }
  return text;
}

// Mostly short messages, some long: 60 bytes to 8 KB.
size_t mailLength(std::mt19937& random) {
  double u = std::uniform_real_distribution<double>(0, 1)(random);
  return 60 + size_t(u * u * u * 8000);
}

std::string msgidOf(int i) { return platform::format("2:332/100 %08x", i + 1); }

// Message i goes to tags[i % tags.size()]; with `replies`, every odd one
// answers a message of its area a few before it.
std::string echomailPacket(int count, bool fixedLength, size_t length = 0,
                           const std::vector<std::string>& tags = {"IT.CHAT"}, bool replies = false) {
  std::mt19937 random(7);
  std::vector<exchange::PackedMessage> mail;
  mail.reserve(size_t(count));
  const int areas = int(tags.size());
  for (int i = 0; i < count; ++i) {
    std::string text = body(random, fixedLength ? length : mailLength(random));
    if (replies && i % 2 == 1 && i >= 8 * areas) text = "\x01REPLY: " + msgidOf(i - areas * int(1 + random() % 8)) + "\r" + text;
    mail.push_back(echomailFrom(tags[size_t(i % areas)], text, msgidOf(i)));
  }
  return packetBytes(mail);
}

using Child = exchange::testing::ChildRun;
using exchange::testing::runIn;

Child run(const std::string& directory, const std::vector<std::string>& words) { return runIn(directory, words); }

struct Scratch {
  platform::testing::ScratchDir dir;
  std::string root = fs::current_path().string();
};
Scratch& scratch() {
  static Scratch s;
  return s;
}

// Packets are kept in files, so that the benchmark process stays small: a
// child's peak memory counts what it shared with its parent before exec.
std::string packetFile(const std::string& name, int count, bool fixedLength, size_t length = 0,
                       const std::vector<std::string>& tags = {"IT.CHAT"}, bool replies = false) {
  std::string path = scratch().root + "/" + name;
  if (!fs::exists(path)) {
    writeHostFile(path, echomailPacket(count, fixedLength, length, tags, replies));
    malloc_trim(0);
  }
  return path;
}
const std::string& packet10k() {
  static const std::string path = packetFile("10k.pkt", kMessages, false);
  return path;
}

// A fresh point in `directory` with the packet file, if any, in its inbound.
void makePointWith(const std::string& directory, const std::string& packet,
                   const exchange::testing::PointOptions& options = {}) {
  fs::remove_all(directory);
  fs::create_directories(directory);
  fs::current_path(directory);
  {
    msgbase::Base base;
    exchange::testing::makePoint(base, options);
  }
  if (!packet.empty()) fs::copy_file(packet, "in/0000abcd.pkt");
  fs::current_path("..");
}

// Crashmail as the point, with the boss as its friend, as our point has it.
void makeCrashmailSide(const std::string& dir, const std::string& areaType) {
  fs::remove_all(dir);
  exchange::testing::makeCrashmailSystem(dir, "2:332/100.7", "2:332/100.0", "", "SeCrEt99", areaType, 1);
}

bool haveCrashmail(benchmark::State& state) {
  if (fs::exists("/usr/bin/crashmail")) return true;
  state.SkipWithError("crashmail is not installed");
  return false;
}

void BM_ImportOurs(benchmark::State& state) {
  const std::string dir = scratch().root + "/ours";
  for (auto _ : state) {
    makePointWith(dir, packet10k());
    Child c = run(dir, {QUORVEX_PROGRAM, "import"});
    if (c.exitCode != 0) state.SkipWithError("quorvex import failed");
    state.SetIterationTime(c.seconds);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ImportOurs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ImportCrashmail(benchmark::State& state) {
  if (!haveCrashmail(state)) return;
  const std::string dir = scratch().root + "/crashmail";
  for (auto _ : state) {
    makeCrashmailSide(dir, "JAM");
    fs::copy_file(packet10k(), dir + "/in/0000abcd.pkt");
    Child c = run(dir, {"/usr/bin/crashmail", "SETTINGS", dir + "/prefs", "TOSS"});
    if (c.exitCode != 0 || fs::exists(dir + "/in/0000abcd.pkt")) state.SkipWithError("crashmail did not toss");
    state.SetIterationTime(c.seconds);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ImportCrashmail)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The toss at 1,000, 10,000 and 100,000 echomail in four areas (an area holds
// at most 32,767), every other one a reply: items per second must stay about
// the same at every size.
void BM_ImportGrowth(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::vector<std::string> tags = {"IT.CHAT", "LINUX.ITA", "ECHO.5", "ECHO.6"};
  const std::string packet = packetFile(std::to_string(count) + "-4areas.pkt", count, false, 0, tags, true);
  const std::string dir = scratch().root + "/growth";
  exchange::testing::PointOptions options;
  options.moreEchoAreas = 2;
  for (auto _ : state) {
    makePointWith(dir, packet, options);
    Child c = run(dir, {QUORVEX_PROGRAM, "import"});
    if (c.exitCode != 0) state.SkipWithError("quorvex import failed");
    state.SetIterationTime(c.seconds);
  }
  fs::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportGrowth)->Arg(1'000)->Arg(kMessages)->Arg(100'000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The bodies of the exported messages, written at the point, with their origin line.
const std::vector<std::string>& exportBodies() {
  static const std::vector<std::string> bodies = [] {
    std::mt19937 random(11);
    std::vector<std::string> b;
    for (int i = 0; i < 256; ++i) b.push_back(body(random, mailLength(random)) + "--- x\r * Origin: x (2:332/100.7)\r");
    return b;
  }();
  return bodies;
}

// Our point with `count` new local messages in the echomail areas linked to
// the boss (1, 2, 3 and 5), at most 25,000 in each.
void makeExportPoint(const std::string& dir, int count) {
  makePointWith(dir, "");
  fs::current_path(dir);
  {
    msgbase::Base base;
    std::FILE* quiet = std::fopen("/dev/null", "w");
    base.out = base.err = quiet;
    msgbase::openBase(base, msgbase::kWholeBase);
    msgbase::createArea(base, 5, {"More chat", "MORE.CHAT", 200, 30, {}});
    for (int area : {3, 5}) msgbase::linkFriend(base, area, 0);
    constexpr int kPerArea = 25'000;
    int written = 0;
    for (int area : {1, 2, 3, 5}) {
      const int inArea = std::min(kPerArea, count - written);
      if (inArea <= 0) break;
      msgbase::testing::writeTestArea(base, area, inArea, inArea, [&](int i) {
        msgbase::testing::TestMessage m;
        m.text = exportBodies()[size_t(written + i) % exportBodies().size()];
        m.attributes = msgbase::kAttrLocal;
        return m;
      });
      written += inArea;
    }
    msgbase::closeAreaTable(base);
    std::fclose(quiet);
  }
  fs::current_path("..");
  malloc_trim(0);
}

// A *.MSG stored message: a 190-byte header and the zero-terminated text.
std::string msgFile(const std::string& text, int serial) {
  std::string bytes(190, '\0');
  auto put = [&](size_t at, const std::string& s) { bytes.replace(at, s.size(), s); };
  put(0, "Mario Rossi");
  put(36, "All");
  put(72, "Prova");
  put(144, "20 Dec 26  06:50:00");
  auto word = [&](size_t at, int v) {
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char((v >> 8) & 0xFF);
  };
  word(168, 100);  // origNode
  word(172, 332);  // origNet
  word(176, 2);
  word(178, 2);
  word(182, 7);        // origPoint
  word(186, 0x0100);   // local
  return bytes + platform::format("\x01MSGID: 2:332/100.7 %08x\r", serial) + text + '\0';
}

// Crashmail with the same `count` messages, new in its *.MSG area.
void makeCrashmailExport(const std::string& dir, int count) {
  makeCrashmailSide(dir, "MSG");
  for (int i = 0; i < count; ++i)
    writeHostFile(dir + "/msg/itchat/" + std::to_string(i + 2) + ".msg",
                  msgFile(exportBodies()[size_t(i) % exportBodies().size()], i + 1));
}

std::vector<std::string> exportCommand() { return {QUORVEX_PROGRAM, "export"}; }
std::vector<std::string> scanCommand(const std::string& dir) {
  return {"/usr/bin/crashmail", "SETTINGS", dir + "/prefs", "SCAN"};
}

void BM_ExportOurs(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string dir = scratch().root + "/ours-out";
  for (auto _ : state) {
    makeExportPoint(dir, count);
    Child c = run(dir, exportCommand());
    if (c.exitCode != 0) state.SkipWithError("quorvex export failed");
    state.SetIterationTime(c.seconds);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ExportOurs)->Arg(1'000)->Arg(kMessages)->Arg(100'000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExportCrashmail(benchmark::State& state) {
  if (!haveCrashmail(state)) return;
  const int count = int(state.range(0));
  const std::string dir = scratch().root + "/crashmail-out";
  for (auto _ : state) {
    makeCrashmailExport(dir, count);
    Child c = run(dir, scanCommand(dir));
    if (c.exitCode != 0) state.SkipWithError("crashmail scan failed");
    state.SetIterationTime(c.seconds);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ExportCrashmail)->Arg(1'000)->Arg(kMessages)->Arg(100'000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The peak resident memory of a program run to its end in `dir`, in MiB,
// measured by /usr/bin/time around it: a child started straight from this
// process would count the pages it shared with it before exec.
double peakMegabytes(benchmark::State& state, const std::string& dir, const std::vector<std::string>& command) {
  std::vector<std::string> words = {"/usr/bin/time", "-f", "%M", "-o", dir + "/../peak.txt"};
  words.insert(words.end(), command.begin(), command.end());
  Child c = run(dir, words);
  if (c.exitCode != 0) state.SkipWithError((command[0] + " failed").c_str());
  state.SetIterationTime(c.seconds);
  return std::stod(platform::testing::readHostFile(dir + "/../peak.txt")) / 1024.0;
}

void BM_ExportPeakMemory(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string ours = scratch().root + "/memory-out";
  const std::string theirs = scratch().root + "/crashmail-memory";
  for (auto _ : state) {
    makeExportPoint(ours, count);
    state.counters["peak_rss_MB"] = peakMegabytes(state, ours, exportCommand());
    if (!haveCrashmail(state)) return;
    makeCrashmailExport(theirs, count);
    state.counters["crashmail_rss_MB"] = peakMegabytes(state, theirs, scanCommand(theirs));
    state.counters["ratio"] = state.counters["peak_rss_MB"] / state.counters["crashmail_rss_MB"];
  }
}
BENCHMARK(BM_ExportPeakMemory)->Arg(kMessages)->Arg(100'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ImportPeakMemory(benchmark::State& state) {
  const int megabytes = int(state.range(0));
  // 100 messages of 10 KB per MB.
  const std::string packet = packetFile(std::to_string(megabytes) + "mb.pkt", megabytes * 100, true, 10'000);
  const std::string dir = scratch().root + "/memory";
  for (auto _ : state) {
    makePointWith(dir, packet);
    state.counters["peak_rss_MB"] = peakMegabytes(state, dir, {QUORVEX_PROGRAM, "import"});
    state.counters["packet_MB"] = double(fs::file_size(packet)) / 1e6;
    state.counters["true_rss_MB"] = peakMegabytes(state, dir, {"/bin/true"});
  }
}
BENCHMARK(BM_ImportPeakMemory)->Arg(10)->Arg(100)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ImportMemoryBesideCrashmail(benchmark::State& state) {
  if (!haveCrashmail(state)) return;
  constexpr int kMany = 100'000;
  const std::vector<std::string> tags = {"IT.CHAT", "LINUX.ITA", "ECHO.5", "ECHO.6"};
  const std::string packet = packetFile("100k-4areas.pkt", kMany, false, 0, tags, true);
  const std::string ours = scratch().root + "/memory-ours";
  const std::string theirs = scratch().root + "/memory-crashmail";
  exchange::testing::PointOptions options;
  options.moreEchoAreas = 2;
  for (auto _ : state) {
    // The program's own floor: an import with nothing to import.
    makePointWith(ours, "", options);
    state.counters["ours_empty_MiB"] = peakMegabytes(state, ours, {QUORVEX_PROGRAM, "import"});
    makePointWith(ours, packet, options);
    state.counters["ours_MiB"] = peakMegabytes(state, ours, {QUORVEX_PROGRAM, "import"});
    fs::remove_all(ours);
    makeCrashmailSide(theirs, "JAM");
    {
      std::ofstream prefs(theirs + "/prefs", std::ios::app);
      for (size_t t = 1; t < tags.size(); ++t) {
        fs::create_directories(theirs + "/msg/" + std::to_string(t));
        prefs << "AREA \"" << tags[t] << "\" 2:332/100.7 JAM \"" << theirs << "/msg/" << t << "/area\"\nEXPORT 2:332/100.0\n";
      }
    }
    fs::copy_file(packet, theirs + "/in/0000abcd.pkt");
    state.counters["crashmail_MiB"] = peakMegabytes(state, theirs, {"/usr/bin/crashmail", "SETTINGS", theirs + "/prefs", "TOSS"});
    if (fs::exists(theirs + "/in/0000abcd.pkt")) state.SkipWithError("crashmail did not toss");
    fs::remove_all(theirs);
  }
  state.counters["packet_MB"] = double(fs::file_size(packet)) / 1e6;
}
BENCHMARK(BM_ImportMemoryBesideCrashmail)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
