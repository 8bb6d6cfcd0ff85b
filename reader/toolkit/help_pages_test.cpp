/*
 * Runs each help page on a headless screen and reads the screen's cells back. One test queues a
 * key or a click for each page, lets the call return and compares the whole screen with what was
 * there before. The others queue too little input on purpose: the wait of the last page then
 * throws HeadlessScriptEnded, which leaves that page on the screen to be read. Input has to be
 * queued before the help call, because the call does not return while a page waits.
 */
#include "reader/toolkit/help_pages.h"
#include "reader/toolkit/help_texts.h"

#include <gtest/gtest.h>

#include <functional>

#include "reader/testing/toolkit_test_fixture.h"

namespace reader {
namespace {

using testing::ToolkitScreen;

struct Page {
  const char* name;
  std::function<void(ScreenContext&)> show;
  int keys;  // pages shown, each waiting for its own key
};

// The key counts must agree with the pages that each function passes to showPages: composition
// passes two, the others one.
const Page kPages[] = {
    {"viewer", helpViewer, 1},         {"message list", helpMessageList, 1},
    {"area selection", helpAreaSelection, 1}, {"composition", helpComposition, 2},
    {"editor", helpEditor, 1},         {"search results", helpSearchResults, 1},
};

// A screen that is not blank: text in several colours, a highlight bar, the cursor.
void drawSomething(ToolkitScreen& screen) {
  screen.console.setColours(15, 1);
  screen.console.write("Area#3:NETMAIL \x1b\x18 something");
  screen.console.gotoXY(1, 10);
  screen.console.setColours(0, 7);
  screen.console.write(std::string(80, '\xB1'));
  // The bar above moved the cursor, so it is placed again; the restore test expects to find it at
  // 33, 17.
  screen.console.gotoXY(33, 17);
}

TEST(HelpPages, PutBackExactlyWhatTheyCovered) {
  for (const Page& page : kPages) {
    for (bool italian : {false, true}) {
      for (bool byClick : {false, true}) {
        ToolkitScreen screen;
        screen.config.language = italian ? 1 : 0;
        drawSomething(screen);
        const auto before = testing::allCells(screen.console);
        for (int i = 0; i < page.keys; ++i) {
          if (byClick)
            screen.backend.click(5, 5);
          else
            screen.backend.type("x");
        }
        page.show(screen.ctx);
        // A page that closed without waiting would leave its key or click in the script.
        EXPECT_TRUE(screen.backend.scriptEnded()) << page.name;
        EXPECT_EQ(testing::allCells(screen.console), before) << page.name << " italian " << italian;
        EXPECT_EQ(screen.console.whereX(), 33) << page.name;
        EXPECT_EQ(screen.console.whereY(), 17) << page.name;
        EXPECT_EQ(screen.console.cursorShape(), platform::CursorShape::block);
      }
    }
  }
}

TEST(HelpPages, PageLayoutAndColours) {
  ToolkitScreen screen;
  // With nothing queued, the exception leaves showPages before it reaches restore().
  EXPECT_THROW(helpAreaSelection(screen.ctx), platform::HeadlessScriptEnded);
  EXPECT_EQ(platform::screenRow(screen.console, 1).substr(0, 22), "Message area selection");
  EXPECT_EQ(screen.attributeAt(1, 1), platform::makeAttribute(10, 0));  // R on A
  // The title is followed by two line ends, so row 2 is blank and the page's lines start on row 3.
  EXPECT_EQ(platform::screenRow(screen.console, 2), std::string(80, ' '));
  EXPECT_EQ(screen.text(1, 3, 42), "Select the message area you want to enter.");
  EXPECT_EQ(screen.attributeAt(1, 3), platform::makeAttribute(7, 0));  // S on A
  EXPECT_EQ(screen.text(1, 8, 17), "[J]: shell to DOS");
  EXPECT_EQ(screen.text(1, 9, 29), "[Home]/[End]: first/last area");
  EXPECT_EQ(screen.text(1, 10, 22), "[?] or [F1]: this help");
  // Two empty lines before the prompt on this page.
  EXPECT_EQ(screen.text(1, 14, 25), "Press any key to continue");
  EXPECT_EQ(screen.attributeAt(1, 14), platform::makeAttribute(3, 0));  // T on A
  EXPECT_EQ(screen.console.cursorShape(), platform::CursorShape::hidden);
}

TEST(HelpPages, ItalianPagesInTheCodePage) {
  ToolkitScreen screen;
  screen.config.language = 1;
  // The single key closes the first page; the second finds the script empty and stays.
  screen.backend.type("x");
  EXPECT_THROW(helpComposition(screen.ctx), platform::HeadlessScriptEnded);
  // The second page, with its accented letters as CP437 bytes.
  EXPECT_EQ(screen.text(1, 1, 18), "Flags dei messaggi");
  EXPECT_EQ(screen.text(1, 13, 39), "    pi\x97 recente di quello che avete gi\x85");
  // Four blanks and "pi" fill columns 1 to 6, so the byte 97 hex lands in column 7, where the cell
  // holds it as Unicode.
  EXPECT_EQ(screen.console.cellAt(7, 13).ch, U'\u00F9');
  EXPECT_EQ(screen.text(1, 24, 29), "Premi un tasto per continuare");
}

// The search key and the thread view are on the pages of the screens that
// take them, in both languages, and every line fits the screen.
TEST(HelpPages, TheSearchAndTheThreadViewInBothLanguages) {
  struct Case {
    void (*show)(ScreenContext&);
    int language;
    // Counted on the screen: row 15 is the thirteenth of the page's lines.
    int row;
    const char* text;
  } cases[] = {
      {helpViewer, 0, 15, "[M] modify message                     [/] find text (again: the list found)"},
      {helpViewer, 1, 15, "[M] modifica messaggio                 [/] cerca un testo (ancora: i trovati)"},
      {helpMessageList, 0, 15, "Press [T] to see the discussions as trees, and [T] again for the plain list;"},
      {helpMessageList, 1, 16, "Con [T] vedrai le discussioni ad albero, e con [T] di nuovo l'elenco semplice;"},
      {helpSearchResults, 0, 10, "Press [/] or click on FIND button to look for another text."},
      {helpSearchResults, 1, 10, "Con [/] o il bottone CERCA cerchi un altro testo."},
  };
  for (const Case& c : cases) {
    ToolkitScreen screen;
    screen.config.language = uint8_t(c.language);
    EXPECT_THROW(c.show(screen.ctx), platform::HeadlessScriptEnded);
    // Only as many columns as the expected text has are compared.
    EXPECT_EQ(screen.text(1, c.row, int(std::string_view(c.text).size())), c.text);
    // One byte is one column in the code page, so a size below 80 leaves the last column free.
    for (bool italian : {false, true})
      for (HelpPageId page : {HelpPageId::viewer, HelpPageId::messageList, HelpPageId::searchResults})
        for (std::string_view line : helpText(page, italian).lines) EXPECT_LT(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace reader
