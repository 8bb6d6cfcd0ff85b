/*
 * Builds the installer's help as one platform::ProgramHelp value, filled field by field from
 * constants and returned to the caller, with no state kept between calls.
 */
#include "install/program_help.h"

namespace install {

platform::ProgramHelp installerHelp() {
  platform::ProgramHelp help;
  help.name = "vellumor-install";
  // Shares the constant in the header, so the version is changed there and not here.
  help.version = kInstallerVersion;
  help.summary = "sets up a new FidoNet point for vellumor and quorvex";
  help.synopsis = {"[--point DIR]", "--help | --version"};
  // Adjacent literals join into one string, so each piece carries its own space at the break, and
  // a double line break starts a new paragraph.
  help.description =
      "vellumor-install asks, in Italian or English, for what a point needs: the user's name, the "
      "point's and the boss's addresses, the session password, the modem and the echomail areas. "
      "Then it makes the point in its directory: the subdirectories, the mailer's configuration "
      "Binkley.Cfg, the nodelist files, the reader's vellumor.cfg, and the message base, which "
      "it creates and configures by running quorvex once per command. It posts a test message to "
      "the installer's own contact and an Areafix request to the boss, and lists the files it made.\n\n"
      "quorvex is looked for beside the installer's own program, then on the PATH; every answer reaches "
      "it as one argument, never through a shell. A point that is already there is replaced only when "
      "the user says so. When the installer lies in the point's directory itself, as in an unpacked "
      "package, it deletes its own program file at the end of a run in which every command succeeded; "
      "after a failed one it stays, to be run again once what failed is mended.\n\n"
      "Ctrl-C at any question stops the installer. Stopped before the point's files are written, it "
      "leaves the directory as it was; later, it names what it had written.";
  help.environment = {{"PATH", "where quorvex is looked for when it is not beside the installer"}};
  // Each pair is a name and what it is for; the last entry puts four names in one string.
  help.files = {
      {"inspoint.log", "what the set-up commands said"},
      {"quorvex.doc", "the manual of quorvex, written at the end"},
      {"Binkley.Cfg, nodelist.idx, nodelist.dat, vellumor.cfg", "the configurations it writes"},
  };
  // One failure code covers refusal, Ctrl-C and errors, so a calling script can tell success from
  // the rest but not the causes apart.
  help.exitStatus =
      "0 when the point was made and every command succeeded; 1 otherwise: a quorvex command failed, "
      "the user said no or pressed Ctrl-C, or a file could not be written.";
  return help;
}

}  // namespace install
