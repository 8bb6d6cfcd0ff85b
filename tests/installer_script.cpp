/*
 * Plays a user at the installer's keyboard, one screen at a time: it waits until a text of the
 * next screen shows, then sends the keys for it, so that no key is typed ahead into an earlier
 * screen. The package must be unpacked first, and the installer already running in the session
 * passed in. The same steps serve both languages, with the texts waited for and some of the yes
 * keys chosen by the language flag.
 */
#include "installer_script.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/scratch_dir.h"

namespace vellumor_tests {

using platform::testing::writeHostFile;

namespace {

void ctrlY(TmuxSession& s) { s.sendKeys({"C-y"}); }
void enter(TmuxSession& s, int times = 1) {
  for (int i = 0; i < times; ++i) s.sendKeys({"Enter"});
}
// For a field that already holds a proposed value: Ctrl-Y goes first, so that the text replaces
// the proposal. Empty fields get their text directly.
void typeField(TmuxSession& s, const std::string& text) {
  ctrlY(s);
  s.sendText(text);
  enter(s);
}

}  // namespace

// Works in the current directory, once: a second call there throws, as copy_file refuses a target
// that exists.
void unpackPackage() {
  namespace fs = std::filesystem;
  fs::create_directory("package");
  for (const char* program : {INSTALL_PROGRAM, QUORVEX_PROGRAM, VELLUMOR_PROGRAM})
    fs::copy_file(program, fs::path("package") / fs::path(program).filename());
  writeHostFile("package/binkley.eng", "english texts\n");
  writeHostFile("package/binkley.ita", "testi italiani\n");
}

void answerQuestions(TmuxSession& s, const Answers& a) {
  ASSERT_SHOWN(s, "Press E for english language, I for Italian");
  s.sendText(a.italian ? "i" : "e");
  ASSERT_SHOWN(s, a.italian ? "[S/N]" : "[Y/N]");
  s.sendText(a.italian ? "s" : "y");

  // Modem: speed 38400, locked, tone dialing.
  ASSERT_SHOWN(s, "Port         : COM1");
  enter(s);
  typeField(s, "38400");
  typeField(s, a.italian ? "s" : "y");
  enter(s, 2);
  typeField(s, "t");
  ASSERT_SHOWN(s, a.italian ? "OK a continuare? [S/n]" : "OK to continue? [Y/n]");
  s.sendText(a.italian ? "s" : "y");

  // Address 2:332/100.7@fidonet and the names.
  ASSERT_SHOWN(s, "This is your network address");
  for (const char* part : {"2", "332", "100", "7"}) typeField(s, part);
  enter(s);
  s.sendText(a.user);
  enter(s);
  typeField(s, a.banner);
  s.sendText(a.system);
  enter(s);
  s.sendText("+39 02 1234567");
  enter(s);
  s.sendText(a.password);
  enter(s);
  if (a.packetPassword.empty())
    enter(s);
  else
    typeField(s, a.packetPassword);
  enter(s);
  // The proposed host is derived from the address just typed: node 100, net 332 and zone 2 give
  // f100.n332.z2, and the point number 7 has no part in it.
  ASSERT_SHOWN(s, "f100.n332.z2.binkp.net");
  if (a.host.empty())
    enter(s);
  else
    typeField(s, a.host);
  ASSERT_SHOWN(s, a.italian ? "OK a continuare? [S/n]" : "OK to continue? [Y/n]");
  s.sendText("y");

  // Gateway and directories as proposed, the packer ARJ with "a -e".
  ASSERT_SHOWN(s, "UUCP gateway zone");
  enter(s, 5);
  typeField(s, "arj.exe");
  typeField(s, "a -e");
  ASSERT_SHOWN(s, a.italian ? "OK a continuare? [S/n]" : "OK to continue? [Y/n]");
  s.sendText("y");

  // One echomail area, number 5.
  ASSERT_SHOWN(s, a.italian ? "Premi un tasto per continuare" : "Press any key to continue");
  s.sendText(" ");
  ASSERT_SHOWN(s, "63: Bad Messages");
  s.sendText("5");
  enter(s);
  ASSERT_SHOWN(s, "Area        : 5");
  s.sendText("Linux in italiano");
  enter(s);
  s.sendText("linux.ita");
  enter(s, 3);
  ASSERT_SHOWN(s, "05: Linux in italiano");
  // Enter with no area number leaves the area editor.
  enter(s);
}

void finishInstallation(TmuxSession& s, const Answers& a) {
  // The page on the editor names its help key.
  ASSERT_SHOWN(s, a.italian ? "Per avere l'elenco dei comandi, si deve premere F1." : "you'll have to press F1.");
  ASSERT_SHOWN(s, a.italian ? "dal setup di vellumor (lanciate Vellumor /C)." : "run vellumor /C");
  s.sendText(" ");
  // The session's shell command has to echo this after the installer ends. Any exit code matches,
  // so checking it is left to the caller.
  ASSERT_SHOWN(s, "EXIT=");
}

void install(TmuxSession& s, const Answers& a) {
  // A failed ASSERT returns only from the function it is in; without this wrapper the second half
  // would go on typing into the wrong screen.
  ASSERT_NO_FATAL_FAILURE(answerQuestions(s, a));
  finishInstallation(s, a);
}

}  // namespace vellumor_tests
