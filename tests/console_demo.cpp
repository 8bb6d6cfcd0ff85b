// A small program of the console on the real terminal, for the end-to-end test:
// it shows PC glyphs, edits one typed line, reports one click and quits on "q".
// With --stay it waits for keys until it is killed, until "f" ends it with a
// fatal error or until "k" crashes it with a memory fault; there "c" runs a
// child program. It writes its process id
// to the file named by --pid=FILE, and one line to standard output while the
// screen is up, which must appear once the screen is left.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"

namespace {

using platform::Console;
using platform::MouseRegisters;
namespace keys = platform::keys;

// A one-line editor with the keys of the reader's input line.
std::string editLine(Console& console, int column, int row) {
  std::string text;
  size_t cursor = 0;
  for (;;) {
    console.gotoXY(column, row);
    console.write(text);
    console.clearToEndOfLine();
    console.gotoXY(column + static_cast<int>(cursor), row);
    int key = console.readKey();
    if (key == 0) {
      int scan = console.readKey();
      if (scan == keys::scan::left && cursor > 0) --cursor;
      if (scan == keys::scan::right && cursor < text.size()) ++cursor;
      if (scan == keys::scan::del && cursor < text.size()) text.erase(cursor, 1);
      continue;
    }
    if (key == keys::enter) return text;
    if (key == keys::backspace) {
      if (cursor > 0) text.erase(--cursor, 1);
    } else if (key >= 32) {
      text.insert(cursor++, 1, static_cast<char>(key));
    }
  }
}

unsigned mouseQuery(Console& console, int& column, int& row) {
  MouseRegisters regs{3, 0, 0, 0};
  console.mouse(regs);
  column = regs.cx / 8 + 1;
  row = regs.dx / 8 + 1;
  return regs.bx;
}

int run(bool stay) {
  platform::TerminalBackend terminal;
  Console console(terminal);
  MouseRegisters reset{0, 0, 0, 0};
  console.mouse(reset);

  console.setColours(15, 1);
  console.clearScreen();
  console.write("GLYPHS:\x01\x1b\xb0\xda\xc4\xbf\x8d\x7f|");
  // Cells that hold control code points still never reach the terminal as such.
  console.putCell(17, 1, platform::Cell{U'\x1b', 0x1F});
  console.putCell(18, 1, platform::Cell{U'\x9b', 0x1F});
  console.setColours(7, 0);
  std::printf("kept while the screen was up\n");
  std::fflush(stdout);
  console.gotoXY(1, 3);
  console.write(stay ? "STAYING" : "TYPE:");
  if (stay) {
    // "f" ends the program as a fatal error does; "c" runs a child program
    // that records the terminal's modes it finds.
    for (int children = 0;;) {
      int key = console.readKey();
      if (key == 'f') throw platform::ProgramExit(1, "Fatal error: demo stopped\a\n");
      if (key == 'k') {
        // A real memory fault, on a page that may not be touched (a null
        // pointer would be caught by the sanitizer's checks first).
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
      }
      if (key == 'c') {
        {
          platform::ConsoleSuspension child(console);
          if (std::system("stty -a > child_stty.txt") != 0) return 1;
        }
        console.gotoXY(1, 4);
        console.print("CHILDREN:%d", ++children);
      }
    }
  }
  std::string line = editLine(console, 6, 3);
  console.gotoXY(1, 4);
  console.print("LINE:[%s]", line.c_str());
  console.gotoXY(1, 6);
  console.write("CLICK?");
  int column = 0, row = 0;
  for (;;) {
    if (console.keyWaiting()) {
      console.readKey();
      continue;
    }
    if (mouseQuery(console, column, row) != 0) break;
  }
  int ignoreColumn, ignoreRow;
  while (mouseQuery(console, ignoreColumn, ignoreRow) != 0) {
  }
  console.gotoXY(1, 6);
  console.print("CLICK:%d,%d", column, row);
  console.gotoXY(1, 7);
  console.write("QUIT?");
  while (console.readKey() != 'q') {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool stay = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stay") == 0) stay = true;
    if (std::strncmp(argv[i], "--pid=", 6) == 0) std::ofstream(argv[i] + 6) << getpid() << "\n";
  }
  return platform::runProgram([&] { return run(stay); });
}
