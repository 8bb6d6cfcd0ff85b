/*
 * Drives a Console against a scripted HeadlessBackend and checks the cells, cursor, colours, keys
 * and pointer state that come out. A test that needs input queues it first, as keys, clicks and
 * clock ticks, and the console then takes those events in script order whenever it looks for
 * input. Looking further than the script goes throws HeadlessScriptEnded, so a wait that nothing
 * would end stops the test instead of hanging it. The pointer tests share waitClick(), which plays
 * the part of a program's polling loop.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/keys.h"

namespace platform {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before the console because members are built in this order and destroyed in reverse,
  // and the console holds a reference to the backend all its life.
  HeadlessBackend backend;
  Console console{backend};

  // Reads from column 1 of the whole screen, whatever window is set, so the window tests can also
  // see the cells around the window.
  std::string row(int r, int length = 10) { return screenText(console, 1, r, length); }
};

TEST_F(ConsoleTest, ControlBytesActAsOnDos) {
  enum How { dos, standardOutput, programOutput };
  struct Case {
    const char* text;
    How how;
    std::string row1, row2;
    int x, y, bells;
  };
  // Each case gives the text, the output form, the first ten columns of rows 1 and 2, then the
  // cursor column, cursor row and bell count. In the second case "ab" leaves the cursor in column
  // 3, the line feed keeps that column, and "cd" then fills columns 3 and 4 of row 2 and ends at
  // (5, 2).
  const Case cases[] = {
      {"ab\rc", dos, "cb        ", "          ", 2, 1, 0},
      {"ab\ncd", dos, "ab        ", "  cd      ", 5, 2, 0},  // line feed keeps the column
      {"ab\ncd", standardOutput, "ab        ", "cd        ", 3, 2, 0},   // standard output: a line end
      {"ab\bc", dos, "ac        ", "          ", 3, 1, 0},   // back, nothing erased
      {"\b\bx", dos, "x         ", "          ", 2, 1, 0},   // never left of the window
      {"a\ab\a", dos, "ab        ", "          ", 3, 1, 2},
      {"\x01\x1b\x7f\x0c", standardOutput, "\x01\x1b\x7f\x0c      ", "          ", 5, 1, 0},
      // Another program's output: only its line ends and bells act.
      {"a\rb\bc\x1b\nd\a", programOutput, "a\rb\bc\x1b    ", "d         ", 2, 2, 1},
  };
  for (const Case& c : cases) {
    // A new pair for each case, since cells, cursor and bell count would otherwise carry over into
    // the next one.
    HeadlessBackend b;
    Console con(b);
    switch (c.how) {
      case dos: con.write(c.text); break;
      case standardOutput: con.writeText(c.text); break;
      case programOutput: con.writeProgramOutput(c.text); break;
    }
    EXPECT_EQ(screenText(con, 1, 1, 10), c.row1) << c.text;
    EXPECT_EQ(screenText(con, 1, 2, 10), c.row2) << c.text;
    EXPECT_EQ(con.whereX(), c.x) << c.text;
    EXPECT_EQ(con.whereY(), c.y) << c.text;
    EXPECT_EQ(b.bellCount(), c.bells) << c.text;
  }
}

TEST_F(ConsoleTest, ControlBytesAreStoredAsTheirGlyphs) {
  console.write("\x01\x0d");  // a smiley, then a carriage return that acts
  // The carriage return has put the cursor back in column 1, so the left arrow glyph replaces the
  // smiley there and the house glyph lands in column 2.
  console.writeText("\x1b\x7f");
  EXPECT_EQ(console.cellAt(1, 1).ch, U'\u2190');
  EXPECT_EQ(console.cellAt(2, 1).ch, U'\u2302');
}

TEST_F(ConsoleTest, TextWrapsAndScrollsInsideTheWindow) {
  console.write("XXXXXXXX\r\nXXXXXXXX\r\nXXXXXXXX\r\nXXXXXXXX");
  // The window is 4 columns by 2 rows. "abcd" fills its first row and "efgh" its second; the wrap
  // after that scrolls "abcd" away, so "efgh" moves up and "ij" follows below it, leaving the
  // cursor in window column 3 of row 2. The X cells outside must not move.
  console.setWindow(3, 2, 6, 3);
  console.clearScreen();
  console.write("abcdefghij");
  EXPECT_EQ(row(1, 8), "XXXXXXXX");
  EXPECT_EQ(row(2, 8), "XXefghXX");
  EXPECT_EQ(row(3, 8), "XXij  XX");
  EXPECT_EQ(row(4, 8), "XXXXXXXX");
  EXPECT_EQ(console.whereX(), 3);
  EXPECT_EQ(console.whereY(), 2);
}

TEST_F(ConsoleTest, CursorAndClearingWorkInWindowCoordinates) {
  console.write("0123456789");
  console.setWindow(3, 1, 8, 5);
  // Window column 2 is screen column 4. Clearing from there to the window's right edge blanks
  // screen columns 4 to 8 and leaves "012" and "89" standing.
  console.gotoXY(2, 1);
  console.gotoXY(7, 1);  // outside the window: ignored
  // The window has only 5 rows, so row 6 is ignored just like column 7 above.
  console.gotoXY(1, 6);
  EXPECT_EQ(console.whereX(), 2);
  EXPECT_EQ(console.whereY(), 1);
  console.setColours(14, 1);
  console.clearToEndOfLine();
  EXPECT_EQ(row(1), "012     89");
  EXPECT_EQ(console.cellAt(4, 1).attribute, 0x1E);
  EXPECT_EQ(console.cellAt(9, 1).attribute, 0x07);
  EXPECT_EQ(console.whereX(), 2);
}

TEST_F(ConsoleTest, ColoursMakeTheAttribute) {
  struct Case {
    int foreground, background;
    std::uint8_t attribute;
  };
  // The last two cases exceed the plain ranges. 0x8C keeps colour 12 and its bit 7 as blink, so
  // with background 4 it makes 0x80 + 0x40 + 0x0C = 0xCC. 17 and 9 are masked to 1 and 1, giving
  // 0x11.
  const Case cases[] = {{7, 0, 0x07}, {15, 7, 0x7F}, {14, 1, 0x1E}, {0x8C, 4, 0xCC}, {17, 9, 0x11}};
  for (const Case& c : cases) {
    console.setColours(c.foreground, c.background);
    EXPECT_EQ(console.attribute(), c.attribute) << c.foreground << " on " << c.background;
  }
  console.setColours(10, 2);
  console.clearScreen();
  EXPECT_EQ(console.cellAt(80, 25), (Cell{U' ', 0x2A}));
}

TEST_F(ConsoleTest, SavedRegionsComeBackWhole) {
  console.putCell(5, 5, Cell{U'\u4E2D', 0x4F});  // a glyph outside the code page
  console.gotoXY(1, 4);
  console.setColours(12, 3);
  console.write("covered");
  SavedRegion saved;
  // Takes three full rows, 4 to 6, so the block holds both the written text and the glyph put at
  // (5, 5).
  ASSERT_TRUE(console.saveRegion(1, 4, 80, 6, saved));
  console.setColours(7, 0);
  console.clearScreen();
  ASSERT_TRUE(console.restoreRegion(1, 4, saved));
  EXPECT_EQ(console.cellAt(5, 5), (Cell{U'\u4E2D', 0x4F}));
  EXPECT_EQ(screenText(console, 1, 4, 7), "covered");
  EXPECT_EQ(console.cellAt(1, 4).attribute, 0x3C);

  // The three refusals are a left edge of 0, a left edge beyond the right one, and a right edge
  // one past column 80.
  EXPECT_FALSE(console.saveRegion(0, 1, 10, 1, saved));
  EXPECT_FALSE(console.saveRegion(5, 1, 4, 1, saved));
  EXPECT_FALSE(console.saveRegion(1, 1, 81, 1, saved));
  // Claims 2 x 2 cells but carries one; restoring must refuse it, because copying by width and
  // height would read past the vector.
  SavedRegion damaged{2, 2, {Cell{}}};
  EXPECT_FALSE(console.restoreRegion(1, 1, damaged));
  // The cell count fits here, but two columns starting at column 80 would reach column 81.
  EXPECT_FALSE(console.restoreRegion(80, 25, SavedRegion{2, 1, {Cell{}, Cell{}}}));
}

TEST_F(ConsoleTest, MovedBlocksMayOverlap) {
  for (int r = 1; r <= 4; ++r) {
    console.gotoXY(1, r);
    console.print("line%d", r);
  }
  // Row 4 is a source and not a target, so it keeps "line4" and the rows now read line2, line3,
  // line4, line4.
  ASSERT_TRUE(console.moveBlock(1, 2, 5, 4, 1, 1));  // up one row, as the viewer scrolls
  EXPECT_EQ(row(1, 5), "line2");
  EXPECT_EQ(row(3, 5), "line4");
  EXPECT_EQ(row(4, 5), "line4");
  // The downward move is the one a plain top-to-bottom copy would spoil: row 1 would be copied
  // over row 2 before row 2 was read, and "line2" would run down to row 4.
  ASSERT_TRUE(console.moveBlock(1, 1, 5, 3, 1, 2));  // and back down
  EXPECT_EQ(row(2, 5), "line2");
  EXPECT_EQ(row(4, 5), "line4");
  // Five columns from column 78 would end at column 82.
  EXPECT_FALSE(console.moveBlock(1, 1, 5, 3, 78, 1));  // would leave the screen
}

TEST_F(ConsoleTest, PrintFormatsLongText) {
  std::string longText(700, 'x');
  console.setWindow(1, 1, 80, 25);
  console.print("%s|%d", longText.c_str(), -42);
  // 700 characters fill eight rows of 80 and 60 columns of row 9, so column 60 holds the last x,
  // followed by the bar and the start of -42. Output cut at a fixed length below that would fail
  // here.
  EXPECT_EQ(screenText(console, 60, 9, 4), "x|-4");
}

TEST_F(ConsoleTest, KeysArriveInDosForm) {
  backend.type("a\r").extendedKey(keys::scan::f9).key(keys::ctrlEnter);
  EXPECT_TRUE(console.keyWaiting());
  EXPECT_EQ(console.readKey(), 'a');
  EXPECT_EQ(console.readKey(), 13);
  EXPECT_EQ(console.readKey(), 0);
  EXPECT_TRUE(console.keyWaiting());  // the scan code is waiting too
  EXPECT_EQ(console.readKey(), 67);
  EXPECT_EQ(console.readKey(), 10);
  EXPECT_FALSE(console.keyWaiting());
  // With no key left a blocking read could never return, so the backend ends it with an exception.
  EXPECT_THROW(console.readKey(), HeadlessScriptEnded);
}

TEST_F(ConsoleTest, EchoWritesTheCharacterOnly) {
  backend.type("x").extendedKey(keys::scan::up).type("\r");
  console.gotoXY(5, 3);
  EXPECT_EQ(console.readKeyEcho(), 'x');
  EXPECT_EQ(console.readKeyEcho(), 0);
  // The Up arrow's scan code, 72, is also the letter H; if it were echoed, an H would show after
  // the x in the row checked below.
  EXPECT_EQ(console.readKeyEcho(), keys::scan::up);
  EXPECT_EQ(console.readKeyEcho(), 13);
  EXPECT_EQ(screenText(console, 1, 3, 8), "    x   ");
  EXPECT_EQ(console.whereX(), 1);  // the echoed Enter went back to the first column
}

TEST_F(ConsoleTest, LineInput) {
  struct Case {
    std::string keys;
    int maxLength;
    std::string line, shown;
  };
  // The explicit length of 1 is needed: built from a plain C string, the text would end at the
  // zero byte and come out empty.
  const std::string left = std::string("\0", 1) + "K";  // 0 and the Left arrow's scan code
  const std::string up = std::string("\0", 1) + "H";
  const Case cases[] = {
      {"12345\r", 2, "12", "12   "},
      {"ab\bc\r", 5, "ac", "ac   "},
      {"ab" + left + "c\r", 5, "ac", "ac   "},
      {"\b\b" + up + "\x1b" + "z\r", 5, "z", "z    "},
      {"\x85\x8a\r", 5, "\x85\x8a", "\x85\x8a   "},
  };
  for (const Case& c : cases) {
    HeadlessBackend b;
    Console con(b);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      // A zero byte marks an extended key, so the byte after it is taken as the scan code and the
      // index moves on by two.
      if (c.keys[i] == '\0') {
        b.extendedKey(static_cast<std::uint8_t>(c.keys[++i]));
      } else {
        b.key(static_cast<std::uint8_t>(c.keys[i]));
      }
    }
    EXPECT_EQ(con.readLine(c.maxLength), c.line);
    EXPECT_EQ(screenText(con, 1, 1, 5), c.shown);
  }
}

TEST_F(ConsoleTest, ScreenIsShownWhenTheProgramLooksForInput) {
  backend.type("k");
  console.gotoXY(10, 4);
  console.setCursorShape(CursorShape::block);
  console.write("hi");
  // Drawing alone shows nothing; the first present comes from the keyWaiting() call below.
  EXPECT_EQ(backend.presentCount(), 0);
  EXPECT_TRUE(console.keyWaiting());
  EXPECT_EQ(backend.presentCount(), 1);
  // "hi" starts at column 10 and leaves the cursor at (12, 4), which is (11, 3) in the backend's
  // 0-based form.
  EXPECT_EQ(backend.shownCursor(), (CursorState{11, 3, CursorShape::block}));
  console.keyWaiting();
  EXPECT_EQ(backend.presentCount(), 1);  // nothing changed, nothing shown
  console.readKey();
  console.setCursorShape(CursorShape::hidden);
  // No cell has changed since the last present, so a change of cursor shape alone must be enough
  // to show the screen again.
  console.flush();
  EXPECT_EQ(backend.shownCursor().shape, CursorShape::hidden);
}

TEST_F(ConsoleTest, SuspensionShowsTheScreenAndGivesTheTerminalBack) {
  console.write("drawn");
  {
    // The inner block ends the object's life, and its destructor resumes the console before the
    // checks that follow.
    ConsoleSuspension child(console);
    EXPECT_TRUE(backend.suspended());
    EXPECT_EQ(backend.presentCount(), 1);
  }
  EXPECT_FALSE(backend.suspended());
  EXPECT_EQ(backend.suspendCount(), 1);
}

TEST_F(ConsoleTest, ClockTicksComeInScriptOrder) {
  backend.setTime({23, 59, 58});
  backend.tick(1).tick(2).type("q");
  TimeOfDay seen[3];
  int polls = 0;
  while (!console.keyWaiting()) seen[polls++] = console.timeOfDay();
  EXPECT_EQ(polls, 2);
  // One second after 23:59:58 is 23:59:59, and two more pass midnight to 0:00:01.
  EXPECT_EQ(seen[0], (TimeOfDay{23, 59, 59}));
  EXPECT_EQ(seen[1], (TimeOfDay{0, 0, 1}));
}

TEST_F(ConsoleTest, PollingPastTheScriptEnds) {
  backend.setIdlePollLimit(50);
  EXPECT_THROW(
      {
        for (;;) console.keyWaiting();
      },
      HeadlessScriptEnded);
}

// The waiting loops of the screens: poll keys and buttons, then wait for release.
struct Click {
  int column, row;
  unsigned buttons;
};

// Returns zero buttons when a key is waiting and leaves that key unread, so a caller can tell it
// from a click and still fetch it with readKey().
Click waitClick(Console& console) {
  MouseRegisters regs;
  for (;;) {
    if (console.keyWaiting()) return {0, 0, 0};
    regs = {3, 0, 0, 0};
    console.mouse(regs);
    if (regs.bx != 0) break;
  }
  // Positions count 8 units to a cell from 0, so values 72 to 79 all give column 10. The click is
  // recorded before the release loop, so a drag reports the cell where the button went down.
  Click click{regs.cx / 8 + 1, regs.dx / 8 + 1, regs.bx};
  // Without waiting for the release, the next call could take the same press for a second click.
  do {
    regs = {3, 0, 0, 0};
    console.mouse(regs);
  } while (regs.bx != 0);
  return click;
}

TEST_F(ConsoleTest, ClicksReachTheWaitingLoopAsCells) {
  backend.tick().click(10, 5).click(80, 25, mouse_buttons::right).press(3, 3).movePointer(4, 3)
      .release(4, 3).type("k");
  Click first = waitClick(console);
  EXPECT_EQ(first.column, 10);
  EXPECT_EQ(first.row, 5);
  EXPECT_EQ(first.buttons, mouse_buttons::left);
  Click second = waitClick(console);
  EXPECT_EQ(second.column, 80);
  EXPECT_EQ(second.row, 25);
  EXPECT_EQ(second.buttons, mouse_buttons::right);
  Click drag = waitClick(console);
  EXPECT_EQ(drag.column, 3);
  EXPECT_EQ(waitClick(console).buttons, 0u);  // then the key
  EXPECT_EQ(console.readKey(), 'k');
}

// What the pointer did while the program read the keyboard alone (an input
// line polling keyWaiting(), a blocking read, a line read) never reaches the
// screen that polls the pointer next: that screen sees the click made while it
// polls, and nothing before it.
TEST(ConsolePointer, ClicksMadeWhileOnlyKeysAreReadAreForgotten) {
  struct Reader {
    const char* name;
    void (*readKeys)(Console&);
  };
  // Three ways of reading keys without asking for the pointer. Each stops after the single Enter
  // of the script, so the later "q" stays queued.
  const Reader readers[] = {
      {"polling input line",
       [](Console& c) {
         while (!c.keyWaiting()) {
         }
         c.readKey();
       }},
      {"blocking read", [](Console& c) { c.readKey(); }},
      {"line read", [](Console& c) { c.readLine(10); }},
  };
  struct Meanwhile {
    const char* name;
    void (*script)(HeadlessBackend&);  // while the keys are read, Enter last
    void (*later)(HeadlessBackend&);   // as the next screen starts polling
  };
  const Meanwhile meanwhiles[] = {
      {"a click", [](HeadlessBackend& b) { b.click(40, 25).key('\r'); }, [](HeadlessBackend&) {}},
      {"a drag", [](HeadlessBackend& b) { b.press(40, 25).movePointer(42, 25).release(42, 25).key('\r'); },
       [](HeadlessBackend&) {}},
      {"a press held past the key", [](HeadlessBackend& b) { b.press(40, 25, mouse_buttons::right).key('\r'); },
       [](HeadlessBackend& b) { b.movePointer(41, 25).release(41, 25); }},
  };
  for (const Reader& reader : readers)
    for (const Meanwhile& meanwhile : meanwhiles) {
      SCOPED_TRACE(std::string(reader.name) + ", " + meanwhile.name);
      HeadlessBackend backend;
      Console console(backend);
      meanwhile.script(backend);
      meanwhile.later(backend);
      // The one click the next screen may see, followed by a key that shows nothing else was
      // pending.
      backend.click(5, 6).type("q");
      reader.readKeys(console);
      Click seen = waitClick(console);
      EXPECT_EQ(seen.column, 5);
      EXPECT_EQ(seen.row, 6);
      EXPECT_EQ(seen.buttons, mouse_buttons::left);
      EXPECT_EQ(waitClick(console).buttons, 0u);
      EXPECT_EQ(console.readKey(), 'q');
    }
}

TEST(ConsoleWithoutPointer, ButtonsReadAsReleased) {
  HeadlessBackend backend;
  backend.setPointer(false);
  Console console(backend);
  backend.click(10, 5).type("k");
  MouseRegisters reset{0, 0, 0, 0};
  console.mouse(reset);
  // Function 0 answers 0 when there is no mouse driver, and the scripted click must then stay
  // invisible to the polling loop.
  EXPECT_EQ(reset.ax, 0);
  EXPECT_EQ(waitClick(console).buttons, 0u);
  EXPECT_EQ(console.readKey(), 'k');
}

TEST_F(ConsoleTest, NewScreenSizeClearsAndResetsTheWindowWithinLimits) {
  console.setWindow(2, 2, 10, 10);
  console.setColours(15, 1);
  console.setScreenSize(80, 50);
  EXPECT_EQ(console.screenLength(), 50);
  EXPECT_EQ(console.window(), (TextWindow{1, 1, 80, 50}));
  EXPECT_EQ(console.cellAt(80, 50), (Cell{U' ', 0x1F}));
  // Function 4 asks for position 1000, and the pointer is held at the last unit of the new screen:
  // 50 rows of 8 units end at 399.
  MouseRegisters regs{4, 0, 1000, 1000};
  console.mouse(regs);
  regs = {3, 0, 0, 0};
  console.mouse(regs);
  EXPECT_EQ(regs.dx, 399);

  struct Size {
    int width, rows, wantWidth, wantRows;
  };
  // Sizes below 1 become 1 and sizes above 255 become 255, separately for width and rows; 132 x 60
  // lies within the limits and passes unchanged.
  for (Size size : {Size{0, -3, 1, 1}, Size{32767, 100000, 255, 255}, Size{132, 60, 132, 60}}) {
    console.setScreenSize(size.width, size.rows);
    EXPECT_EQ(console.screenWidth(), size.wantWidth);
    EXPECT_EQ(console.screenLength(), size.wantRows);
    EXPECT_EQ(console.window(), (TextWindow{1, 1, size.wantWidth, size.wantRows}));
  }
}

}  // namespace
}  // namespace platform
