// The text screen in memory: a grid of cells, each a glyph and a PC attribute.
//
// A cell keeps its character as a Unicode code point, so that text in other
// character sets can be shown one day; the console's DOS-facing operations put
// CP437 bytes in through the one table (cp437.h). Each row remembers the span of
// columns changed since the backend last showed it, so showing an unchanged
// screen costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A PC attribute byte: bits 0-3 foreground (0-15), bits 4-6 background (0-7),
// bit 7 blink.
constexpr std::uint8_t makeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
}
constexpr int attributeForeground(std::uint8_t attribute) { return attribute & 0x0F; }
constexpr int attributeBackground(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
constexpr bool attributeBlink(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

struct Cell {
  char32_t ch = U' ';
  std::uint8_t attribute = 0x07;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// The largest screen the console makes; a larger size (from a damaged
// configuration, say) is cut to it, and sizes below 1 become 1.
constexpr int kMaxScreenWidth = 255;
constexpr int kMaxScreenRows = 255;

class ScreenBuffer {
 public:
  ScreenBuffer(int width, int rows);

  int width() const { return width_; }
  int rows() const { return rows_; }

  // 0-based coordinates; callers keep them inside the grid.
  const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
  // Changes one cell; the row's dirty span grows only when the cell differs.
  void set(int x, int y, const Cell& cell);

  // Columns [first, end) of a row changed since clearDirty(); first >= end when none.
  struct Span {
    int first;
    int end;
  };
  Span dirty(int y) const { return dirty_[y]; }
  bool anyDirty() const { return anyDirty_; }
  void clearDirty();
  void markAllDirty();

  // New size; every cell becomes `fill` and the whole grid is dirty.
  void reset(int width, int rows, const Cell& fill);

 private:
  int width_;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<Span> dirty_;
  bool anyDirty_ = false;
};

}  // namespace platform
