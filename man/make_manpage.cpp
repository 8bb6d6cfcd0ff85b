// Writes the manual page of one program of the package from the program's own
// help tables: make_manpage PROGRAM DATE OUTPUT.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "install/program_help.h"
#include "platform/program_help.h"
#include "quorvex/program_help.h"
#include "reader/spine/program_help.h"

int main(int argc, char** argv) {
  const std::map<std::string, platform::ProgramHelp (*)()> programs = {
      {"vellumor", reader::readerHelp},
      {"quorvex", quorvex::quorvexHelp},
      {"vellumor-install", install::installerHelp},
  };
  if (argc != 4 || !programs.count(argv[1])) {
    std::fprintf(stderr, "usage: make_manpage vellumor|quorvex|vellumor-install DATE OUTPUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) {
    std::fprintf(stderr, "make_manpage: cannot write %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  platform::writeManPage(out, programs.at(argv[1])(), argv[2]);
  return std::fclose(out) == 0 ? 0 : 1;
}
