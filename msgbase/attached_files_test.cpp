/*
 * Checks how the attach setting and the names in a subject become host paths, and which problem
 * text each name gets. The tests work on real files in a scratch directory, set up before the
 * current directory is read, since the expected paths are absolute and built from it.
 */
#include "msgbase/attached_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "msgbase/base.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::testing::makeHostDir;
using platform::testing::writeHostFile;

TEST(AttachDirectory, IsTheSettingElseAttachInThePointsDirectory) {
  platform::testing::ScratchDir scratch;
  const std::string here = std::filesystem::current_path().string();
  Base base;
  // No "attach" directory has been made here: the path is given without a look at whether it
  // exists.
  EXPECT_EQ(attachDirectory(base), here + "/attach");
  base.node.attachDir.assign(".\\");
  // ".\" loses its backslash, and the remaining "." is normalized away with the slash before it.
  EXPECT_EQ(attachDirectory(base), here);
  makeHostDir("Files");
  // The directory was made as "Files" first, so the name in capitals has something to match on the
  // disk.
  base.node.attachDir.assign("FILES\\");
  EXPECT_EQ(attachDirectory(base), here + "/Files");
  base.node.attachDir.assign("\\");
  EXPECT_EQ(attachDirectory(base), "/");
}

TEST(AttachedFiles, BareNamesAreInTheAttachDirectoryPathsAsTyped) {
  platform::testing::ScratchDir scratch;
  const std::string here = std::filesystem::current_path().string();
  Base base;
  base.node.attachDir.assign("FILES\\");
  makeHostDir("Files");
  makeHostDir("docs");
  writeHostFile("Files/Report.zip", "r");
  writeHostFile("docs/notes.txt", "n");
  writeHostFile(here + "/abs.txt", "a");

  // Mixes leading blanks, a tab as separator, both marks, a relative and an absolute path and bare
  // names. The last word is bare, so it is sought as Files/docs and is missing, although a
  // directory "docs" exists beside Files.
  std::vector<AttachedFile> files =
      attachedFiles(base, "  report.ZIP ^docs\\notes.txt\t#" + here + "/abs.txt missing.txt docs");
  ASSERT_EQ(files.size(), 5u);
  struct Expected {
    std::string typed, hostPath;
    AfterSending after;
    const char* problem;
  } expected[] = {
      {"report.ZIP", here + "/Files/Report.zip", AfterSending::keep, ""},
      {"docs\\notes.txt", here + "/docs/notes.txt", AfterSending::remove, ""},
      {here + "/abs.txt", here + "/abs.txt", AfterSending::truncate, ""},
      {"missing.txt", here + "/Files/missing.txt", AfterSending::keep, "missing"},
      {"docs", here + "/Files/docs", AfterSending::keep, "missing"},
  };
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].typed, expected[i].typed) << i;
    EXPECT_EQ(files[i].hostPath, expected[i].hostPath) << i;
    EXPECT_EQ(files[i].after, expected[i].after) << i;
    EXPECT_EQ(files[i].problem, expected[i].problem) << i;
  }
  // Two files are missing; the first in the order of the subject is the one reported.
  EXPECT_EQ(attachProblem(files), "missing.txt missing");
  // Without the last two entries, the three files that exist remain.
  files.pop_back();
  files.pop_back();
  EXPECT_EQ(attachProblem(files), std::nullopt);
}

TEST(AttachedFiles, WhatCannotBeSentIsNamed) {
  platform::testing::ScratchDir scratch;
  Base base;
  makeHostDir("attach");
  makeHostDir("attach/sub");
  // "^" alone gives a word but no file. "sub" exists in the attach directory as a directory, so it
  // is not "missing". A carriage return does not separate words, so "a\rb" stays one name and is
  // shown with "?".
  struct Case {
    std::string subject;
    std::optional<std::string> problem;
  } cases[] = {
      {"", "no file named in the subject"},
      {"   ^ ", "no file named in the subject"},
      {"sub", "sub not a file"},
      {"a\rb", "a?b control characters in the name"},
      {"x\x01y", "x?y control characters in the name"},
  };
  for (const Case& c : cases) EXPECT_EQ(attachProblem(attachedFiles(base, c.subject)), c.problem) << c.subject;
}

}  // namespace
}  // namespace msgbase
