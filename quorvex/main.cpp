// quorvex: creates and configures the message base, one command per process.
#include "quorvex/command.h"
#include "platform/program_exit.h"

int main(int argc, char** argv) {
  quorvex::Arguments words(argv + 1, argv + argc);
  msgbase::Base base;
  return platform::runProgram([&] { return quorvex::runCommandLine(base, words); });
}
