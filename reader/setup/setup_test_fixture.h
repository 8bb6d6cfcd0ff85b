// A settings file in a scratch directory and a headless screen, for the tests
// of the setup.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/scratch_dir.h"
#include "reader/setup/setup.h"
#include "reader/setup/setup_console.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader::testing {

class SetupTest : public ::testing::Test {
 protected:
  static std::string fileBytes(const ReaderConfig& config, const std::vector<PersonalQuote>& quotes = {}) {
    const ReaderConfigBytes record = encodeReaderConfig(config);
    std::string bytes(record.begin(), record.end());
    for (const PersonalQuote& quote : quotes) {
      const PersonalQuoteBytes q = encodePersonalQuote(quote);
      bytes.append(q.begin(), q.end());
    }
    return bytes;
  }
  static PersonalQuote quoteFor(const std::string& name) {
    PersonalQuote quote;
    quote.personName.assign(name);
    quote.preamble.assign("Dear " + name + ":");
    quote.quoteString.assign(">");
    return quote;
  }
  void writeFile(const std::string& bytes) { platform::testing::writeHostFile("Vellumor.Cfg", bytes); }
  std::string file() const { return platform::testing::readHostFile("Vellumor.Cfg"); }
  ReaderConfig savedRecord() const {
    const std::string bytes = file();
    ReaderConfigBytes record{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
    return decodeReaderConfig(record);
  }
  // The names of the personal quotes in the file, in file order.
  std::vector<std::string> savedNames() const {
    const std::string bytes = file();
    std::vector<std::string> names;
    for (size_t at = kReaderConfigSize; at + kPersonalQuoteSize <= bytes.size(); at += kPersonalQuoteSize)
      names.push_back(bytes.substr(at, bytes.find('\0', at) - at));
    return names;
  }

  // Runs the setup on `typed`; the script must end with the setup.
  SetupResult run(const std::string& typed, const ReaderConfig& inForce = defaultReaderConfig()) {
    play(screen.backend, keys(typed));
    return runSetup(screen.console, inForce);
  }
  // Types `typed` into the setup and stops it where it waits for more.
  void typeAndStop(const std::string& typed) {
    play(screen.backend, keys(typed));
    EXPECT_THROW(runSetup(screen.console, defaultReaderConfig()), platform::HeadlessScriptEnded);
  }
  bool screenShows(std::string_view text) const {
    for (const std::string& row : platform::screenRows(screen.console))
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  platform::testing::ScratchDir scratch;
  ToolkitScreen screen;
};

}  // namespace reader::testing
