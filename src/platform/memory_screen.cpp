/*
 * Text goes byte by byte through PutByte into a grid of cells, and LineEnd moves down or scrolls
 * the text rows, leaving the last screen row as it is. Column 81 is a pending wrap: the byte after
 * the 80th starts the new row, not the 80th itself.
 */
#include "platform/memory_screen.h"

#include <algorithm>

namespace tabulon {

MemoryScreen::MemoryScreen() { Clear(); }

void MemoryScreen::Clear() {
  for (auto& line : cells_) line.fill(Cell{});
  row_ = 1;
  column_ = 1;
}

void MemoryScreen::SetColour(int colour) { colour_ = colour & 0x0F; }

void MemoryScreen::Move(int row, int column) {
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kScreenColumns);
}

void MemoryScreen::Write(std::string_view text) {
  const auto cells_left = static_cast<std::size_t>(kScreenColumns + 1 - column_);
  // A text too long for the rest of its row starts on a new one: at column 70, 11 cells are left,
  // so 12 bytes move down whole.
  if (column_ != 1 && text.size() > cells_left) LineEnd();
  for (const char byte : text) PutByte(byte);
}

void MemoryScreen::WriteLine(std::string_view text) {
  Write(text);
  LineEnd();
}

std::string MemoryScreen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1]) text.push_back(cell.byte);
  return text;
}

void MemoryScreen::LineEnd() {
  OnLineEnd();
  column_ = 1;
  if (row_ < kTextRows) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + 1, cells_.begin() + kTextRows, cells_.begin());
  cells_[kTextRows - 1].fill(Cell{});
  ++scrolls_;
  OnScroll();
}

void MemoryScreen::PutByte(char byte) {
  if (column_ > kScreenColumns) LineEnd();
  Cell& cell = cells_[row_ - 1][column_ - 1];
  cell = Cell{byte, static_cast<std::uint8_t>(colour_)};
  OnPut(row_, column_, cell);
  ++column_;
}

}  // namespace tabulon
