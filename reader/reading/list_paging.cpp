/*
 * Moves the highlight of a paged list by arithmetic on a ListPage alone: nothing is drawn, and the
 * caller acts on the PageMove it gets back. The moves count on pageLength being at least 1 and on
 * page.first being a multiple of it, and they keep it so.
 */
#include "reader/reading/list_paging.h"

#include <algorithm>

namespace reader {

PageMove stepDown(ListPage& page, int count, int pageLength) {
  if (page.first + page.row >= count - 1) return PageMove::refused;
  if (++page.row <= pageLength - 1) return PageMove::moved;
  page.first += pageLength;
  page.row = 0;
  return PageMove::turned;
}

PageMove stepUp(ListPage& page, int, int pageLength) {
  if (page.row > 0) {
    --page.row;
    return PageMove::moved;
  }
  if (page.first == 0) return PageMove::refused;
  page.first = std::max(page.first - pageLength, 0);
  // Only the last page can be short, so the page before has an entry on its last row.
  page.row = pageLength - 1;
  return PageMove::turned;
}

PageMove pageForward(ListPage& page, int count, int pageLength) {
  if (page.first + pageLength >= count) return PageMove::refused;
  page.first += pageLength;
  // With 45 entries and 23 rows, row 22 of the second page would be entry 45, so the highlight
  // goes to 44 % 23 = 21.
  if (page.first + page.row > count - 1) page.row = (count - 1) % pageLength;
  return PageMove::turned;
}

PageMove pageBack(ListPage& page, int, int pageLength) {
  if (page.first == 0) return PageMove::refused;
  page.first = std::max(page.first - pageLength, 0);
  return PageMove::turned;
}

namespace {

PageMove moveTo(ListPage& page, int entry, int pageLength) {
  if (page.first + page.row == entry) return PageMove::refused;
  const ListPage target{entry - entry % pageLength, entry % pageLength};
  const bool turned = target.first != page.first;
  page = target;
  return turned ? PageMove::turned : PageMove::moved;
}

}  // namespace

PageMove toFirst(ListPage& page, int, int pageLength) { return moveTo(page, 0, pageLength); }

PageMove toLast(ListPage& page, int count, int pageLength) {
  // An empty list gives entry 0, not -1.
  return moveTo(page, std::max(count - 1, 0), pageLength);
}

}  // namespace reader
