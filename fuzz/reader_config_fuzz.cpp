// Arbitrary bytes taken as the reader's settings file, personal quotes
// included: loaded, saved anew and loaded again. The reload must give the same
// record (with its version stamp) and the same occupied quotes, as they are
// written (a text field's bytes after its terminator are written as zeros); no
// file may yield more quotes than the setup keeps.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "reader/config/reader_config.h"

namespace {

std::vector<reader::PersonalQuoteBytes> written(const std::vector<reader::PersonalQuote>& quotes) {
  std::vector<reader::PersonalQuoteBytes> kept;
  for (const auto& quote : quotes)
    if (!quote.isFree()) kept.push_back(reader::encodePersonalQuote(quote));
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::privateDirectory("reader_config_fuzz");
  const std::string name = dir + "/Vellumor.Cfg";
  fuzz::writeFile(name, {reinterpret_cast<const char*>(data), size});

  std::optional<reader::ReaderConfigFile> loaded = reader::loadReaderConfigFile(name);
  if (!loaded) return 0;
  if (loaded->quotes.size() > reader::kMaxPersonalQuotes) std::abort();

  const std::string copy = dir + "/Copy.Cfg";
  if (!reader::saveReaderConfigFile(loaded->config, loaded->quotes, copy)) std::abort();
  std::optional<reader::ReaderConfigFile> reloaded = reader::loadReaderConfigFile(copy);
  if (!reloaded) std::abort();
  reader::ReaderConfig expected = loaded->config;
  expected.formatVersion = reader::kFormatVersion;
  if (reader::encodeReaderConfig(reloaded->config) != reader::encodeReaderConfig(expected))
    std::abort();
  if (written(reloaded->quotes) != written(loaded->quotes)) std::abort();
  return 0;
}
