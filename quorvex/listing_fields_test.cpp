// Fields of the base holding control bytes (a line end, bells, an escape
// sequence, a C1 byte), listed by the real program on a pseudo-terminal: every
// listing shows each field as glyphs on the line it belongs to, and the only
// controls the terminal gets are the program's own line ends.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/pseudo_terminal.h"
#include "quorvex/command_line_fixture.h"
#include "quorvex/terminal_text.h"

extern char** environ;

namespace quorvex {
namespace {

// A line end, a bell, a terminal-title sequence ended by a bell, and the C1
// control introducer (a cent sign in the code page).
const std::string kHostile = "a\nb\ac\x1b]0;x\x07" "d\x9b";
// How it shows, as typed and in upper case.
const std::string kShown = "a\u25D9b\u2022c\u2190]0;x\u2022d\u00A2";
const std::string kShownUpper = "A\u25D9B\u2022C\u2190]0;X\u2022D\u00A2";

// What the program sent to the terminal for a command line, in a UTF-8 locale.
std::string onTerminal(const Arguments& words) {
  platform::testing::PseudoTerminal pty;
  EXPECT_TRUE(pty.ok());
  const int slave = ::open(pty.device(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(slave, 0);
  std::vector<std::string> argvText = {QUORVEX_PROGRAM};
  argvText.insert(argvText.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : argvText) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText = {"LC_ALL=C.UTF-8"};
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("LC_ALL=")) envText.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(slave);
  std::string sent;
  bool ended = false;
  for (;;) {
    struct pollfd ready = {pty.master(), POLLIN, 0};
    if (::poll(&ready, 1, 50) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
      if (n > 0) {
        sent.append(buffer, size_t(n));
        continue;
      }
    }
    if (ended) break;  // one more pass after the end takes what was left
    int status = 0;
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  return sent;
}

// The controls in what reached the terminal, but the line ends (CR LF on a
// terminal), and any C1 character.
std::string controlsIn(std::string_view sent) {
  std::string found;
  for (size_t i = 0; i < sent.size();) {
    const platform::Utf8Step step = platform::decodeUtf8Step(sent.substr(i));
    if (step.status != platform::Utf8Step::Status::ok) {
      found += "raw byte " + std::to_string(uint8_t(sent[i])) + "; ";
      ++i;
      continue;
    }
    const char32_t c = step.codePoint;
    if ((c < 0x20 && c != '\n' && c != '\r') || (c >= 0x7F && c < 0xA0)) found += "U+" + std::to_string(c) + "; ";
    i += step.length;
  }
  return found;
}

class ListingFields : public testing::CommandLineTest {
 protected:
  ListingFields() : CommandLineTest({{0, "Netmail", "#NETMAIL"}, {5, "Plain area", "PLAIN"}}) {}
};

TEST_F(ListingFields, EveryListingShowsTheControlBytesOfAFieldAsGlyphs) {
  const std::vector<Arguments> setUp = {
      {"setdesc", "5", kHostile},
      {"settag", "5", kHostile},
      {"setnotes", "5", kHostile},
      {"setuser", "1", kHostile},
      {"setnode", "1", "2", "332", "100", "7", kHostile},
      {"setorigin", "7", kHostile},
      {"setghostwriter", kHostile},
      {"setinbound", kHostile},
      {"setfriend", "0", "2", "332", "100", "0", "PK.EXE", kHostile},
      // One message over the area's limit, so that the purge lists the area.
      {"setlimits", "5", "1", "0"},
      {"post", "5", "msgtmp", "Mario Rossi", "All", "Hello", "0", "0", "0", "0"},
      {"post", "5", "msgtmp", "Mario Rossi", "All", "Hello", "0", "0", "0", "0"},
  };
  platform::testing::writeHostFile("msgtmp", "Hello.\n");
  for (const Arguments& words : setUp) ASSERT_EQ(run(words), 0) << words[0] << err.text();

  struct Listing {
    Arguments words;
    // The text that must show on one line, field and listing's own text
    // together.
    std::string line;
  } listings[] = {
      {{"listareas"}, "    5 : " + kShown + " (Tag: " + kShownUpper + ")"},
      {{"listareas", "details"}, "Notes: " + kShown},
      {{"listusers"}, "1 : " + kShown},
      {{"listakas"}, " 1 : 2:332/100.7@" + kShown},
      {{"listorigins"}, "  7 : " + kShown},
      {{"listdirs"}, "InBound    : " + kShownUpper + "\\"},
      {{"listdirs"}, "Ghostwriter: " + kShown},
      {{"listfriends"}, "      Packer: PK.EXE " + kShown},
      {{"listlinks"}, "    5: " + kShownUpper},
      {{"setareaorigin", "5", "7"}, "Area #5(" + kShownUpper + ") has now origin #7(" + kShown + ")"},
      {{"setorigin", "8", kHostile}, "Origin#8 set to \"" + kShown + "\""},
      {{"purge", "--dry-run"}, "area 5 " + kShownUpper + ": messages "},
  };
  for (const Listing& listing : listings) {
    SCOPED_TRACE(listing.words[0] + (listing.words.size() > 1 ? " " + listing.words[1] : ""));
    const std::string sent = onTerminal(listing.words);
    EXPECT_NE(sent.find(listing.line), std::string::npos) << sent;
    EXPECT_EQ(controlsIn(sent), "") << sent;
  }
}

// The marks of a field mean nothing to a text that is not a field: the
// program's own line end and bell stay controls.
TEST(TerminalText, AMarkedFieldShowsEveryControlBetweenTheProgramsOwnOnes) {
  const std::string line = "Users:\n1 : " + markedField(kHostile) + "\a\n";
  EXPECT_EQ(terminalText(line, true), "Users:\n1 : " + kShown + "\a\n");
  EXPECT_EQ(terminalText(markedField("\x1b\x8a"), true), "\u2190\u00E8");  // an escape and an e grave, as stored
  EXPECT_EQ(terminalText(markedField(kHostile), false), "a?b?c?]0;x?d?");
}

}  // namespace
}  // namespace quorvex
