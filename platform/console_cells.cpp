/*
 * Keeps the cell grid and the changed columns of each row in step: a write that alters a cell
 * widens its row's span, and a new size rebuilds both and marks everything.
 */
#include "platform/console_cells.h"

#include <algorithm>

namespace platform {

ScreenBuffer::ScreenBuffer(int width, int rows) : width_(0), rows_(0) {
  reset(width, rows, Cell{});
}

void ScreenBuffer::set(int x, int y, const Cell& cell) {
  Cell& target = cells_[static_cast<size_t>(y) * width_ + x];
  if (target == cell) return;
  target = cell;
  Span& span = dirty_[y];
  // An empty span is replaced, not widened: from {0, 0}, a change in column 5 must give {5, 6},
  // not {0, 6}.
  if (span.first >= span.end) {
    span = {x, x + 1};
  } else {
    span.first = std::min(span.first, x);
    span.end = std::max(span.end, x + 1);
  }
  anyDirty_ = true;
}

void ScreenBuffer::clearDirty() {
  std::fill(dirty_.begin(), dirty_.end(), Span{0, 0});
  anyDirty_ = false;
}

void ScreenBuffer::markAllDirty() {
  std::fill(dirty_.begin(), dirty_.end(), Span{0, width_});
  anyDirty_ = width_ > 0 && rows_ > 0;
}

void ScreenBuffer::reset(int width, int rows, const Cell& fill) {
  width_ = std::clamp(width, 1, kMaxScreenWidth);
  rows_ = std::clamp(rows, 1, kMaxScreenRows);
  cells_.assign(static_cast<size_t>(width_) * rows_, fill);
  dirty_.assign(rows_, Span{0, 0});
  markAllDirty();
}

}  // namespace platform
