// The viewer's screen: the header by view position, the message text in its
// colours, the right-edge buttons and the button row, and the line scrolling
// that moves the text inside its window.
//
// The view position p runs from -5 (the full header: From, To, Subject, Date,
// Status and an empty row) up; the header gives up one row per step until only
// the combined From/To line is left at p = 0, and from there p is the first text
// line shown. Every text reaches the screen as glyphs cut to its columns, so no
// byte of a message can act on the terminal or overrun the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message_fetch.h"
#include "reader/toolkit/screen_toolkit.h"
#include "reader/reading/viewer_lines.h"
#include "reader/session/flag_words.h"

namespace reader {

inline constexpr int kFullHeader = -5;

// One viewer call's screen: the message (none in an empty area), its lines and
// where the view stands.
struct ViewerPage {
  ViewerPage() = default;
  // The line table points into the message text: the page stays where it is.
  ViewerPage(const ViewerPage&) = delete;
  ViewerPage& operator=(const ViewerPage&) = delete;

  bool hasMessage = false;
  msgbase::FetchedMessage message;
  LineTable lines;
  int area = 0;
  std::string areaDescription;
  bool netmail = false;
  int messageNumber = 0;
  int messageCount = 0;
  bool toUser = false;  // addressed to the user
  // Reply links that lead to a message of the area; 0 where there is none.
  int replyTo = 0;
  int nextReply = 0;
  // Why a file attach written here cannot go yet ("report.zip missing"); empty otherwise.
  std::string attachProblem;

  int p = kFullHeader;
  bool atEnd = false;  // the end-of-text marker lies in the text area

  bool deleted() const;
  bool locked() const;
};

// The page number of the button row: |p| / (rows - 1) + 1.
int viewerPageNumber(int p, int rows);

// The whole screen for the page: header and text, then the buttons. Sets the
// at-end flag by what it drew; an empty area shows its notice instead.
void drawViewerScreen(ScreenContext& ctx, ViewerPage& page);
// Only the right-edge buttons and the button row (over a screen left by the
// external viewer).
void drawViewerButtons(ScreenContext& ctx, const ViewerPage& page);

// One line down (p > 0 after the step) or up (p > 0 after the step) within the
// text window, with the one new line written and the buttons brought up to
// date. The caller has already moved p.
void scrollViewerDown(ScreenContext& ctx, ViewerPage& page);
void scrollViewerUp(ScreenContext& ctx, ViewerPage& page);

}  // namespace reader
