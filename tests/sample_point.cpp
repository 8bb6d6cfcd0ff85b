/*
 * Builds a point by passing a fixed list of command lines to quorvex in-process, then saves the
 * default reader settings. The fixture does this once in SetUp and copies the result to a sibling
 * directory, which restore() later copies back. Both use relative paths, so "point" must still be
 * the current directory when restore() runs.
 */
#include "tests/sample_point.h"

#include <filesystem>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"
#include "reader/config/reader_config.h"

namespace reliability {

CommandOutcome runQuorvex(const quorvex::Arguments& words, std::FILE* out) {
  msgbase::Base base;
  base.out = base.err = out;
  base.now = msgbase::testing::sampleTime;
  // A command that ends the program throws ProgramExit; catching it turns the exit into a result
  // and keeps the test process running.
  try {
    return {quorvex::runCommandLine(base, words), {}};
  } catch (const platform::ProgramExit& exit) {
    return {exit.exitCode(), exit.errorText()};
  }
}

bool makeSamplePoint(std::FILE* out) {
  std::filesystem::create_directory("msg");
  platform::testing::writeHostFile("msgtmp", "Ciao a tutti\nCome va?\n");
  // Order matters: areas 0 and 1 are created before the posts that name them.
  const std::vector<quorvex::Arguments> commands = {
      {"set", "msg", "point.log", "tiny"},
      {"setnode", "0", "2", "332", "100", "7", "fidonet"},
      {"setuser", "0", "Mario Rossi"},
      {"create", "0", "Netmail", "#NETMAIL", "200", "30"},
      {"create", "1", "Italian chat", "IT.CHAT", "200", "30"},
      {"create", "2", "Linux", "LINUX.ITA", "200", "30"},
      {"create", "3", "Notes", "#NOTES", "200", "30"},
      {"setfriend", "0", "2", "332", "100", "0", "ARJ.EXE", "a -m"},
      {"addroute", "0", "all"},
      {"post", "1", "msgtmp", "Luca Bianchi", "Mario Rossi", "Prova", "0", "0", "0", "0"},
      {"post", "1", "msgtmp", "Luca Bianchi", "Mario Rossi", "Prova", "0", "0", "0", "0"},
      {"post", "0", "msgtmp", "Mario Rossi", "Anna", "Net", "2", "332", "1", "0"},
  };
  // The first nonzero code stops the sequence, so the two identical posts must both succeed.
  for (const quorvex::Arguments& words : commands) {
    CommandOutcome outcome = runQuorvex(words, out);
    if (outcome.code != 0) {
      std::fprintf(out, "%s: %s\n", words[0].c_str(), outcome.errorText.c_str());
      return false;
    }
  }
  return reader::saveReaderConfigFile(reader::defaultReaderConfig(), {});
}

bool leftByAStoppedWrite(const std::string& finding) {
  return finding.find("has no index record") != std::string::npos ||
         finding.find("that are no whole record") != std::string::npos ||
         finding.find("lacks its two closing zero bytes") != std::string::npos;
}

void SamplePointTest::SetUp() {
  std::filesystem::create_directory("point");
  std::filesystem::current_path("point");
  // A failed assertion returns from SetUp here, so a half-made point is never copied as the
  // template.
  ASSERT_TRUE(makeSamplePoint(devNull_.stream()));
  std::filesystem::copy(".", "../template", std::filesystem::copy_options::recursive);
}

void SamplePointTest::restore() {
  // Emptying the directory first removes files a test added, and the copy below would fail on
  // files that already exist.
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
  std::filesystem::copy("../template", ".", std::filesystem::copy_options::recursive);
}

}  // namespace reliability
