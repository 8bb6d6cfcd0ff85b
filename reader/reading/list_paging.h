// Moving the highlight of a list that shows its entries a page at a time, as
// the message list and the lists beside it do: one entry down or up, turning
// the page past its last or first row, and a page forward or back.
#pragma once

namespace reader {

// The entry on the page's first row and the row of the highlight, from 0.
struct ListPage {
  int first = 0;
  int row = 0;
};

enum class PageMove {
  moved,    // the highlight moved on the same page
  turned,   // another page is shown: draw it
  refused,  // past either end: beep
};

// Down one entry; past the last row the next page, highlighted on its first.
PageMove stepDown(ListPage& page, int count, int pageLength);
// Up one entry; above the first row the page before, highlighted on its last.
PageMove stepUp(ListPage& page, int count, int pageLength);
// The next page, the highlight on the same row or on the last entry.
PageMove pageForward(ListPage& page, int count, int pageLength);
// The page before, the highlight on the same row.
PageMove pageBack(ListPage& page, int count, int pageLength);
// The first entry and the last, on the page that holds it; refused when the
// highlight is there already.
PageMove toFirst(ListPage& page, int count, int pageLength);
PageMove toLast(ListPage& page, int count, int pageLength);

}  // namespace reader
