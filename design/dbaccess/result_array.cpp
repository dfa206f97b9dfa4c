#include "design/dbaccess/result_array.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace design {

// Every block but the last holds kCellBlock cells; the last one only those
// in use, so that a small result stays small.
void ResultArray::ResizeCells(std::size_t count) {
  const std::size_t blocks = (count + kCellBlock - 1) / kCellBlock;
  cells_.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t want = b + 1 < blocks ? kCellBlock : count - b * kCellBlock;
    if (cells_[b].size() != want) cells_[b].resize(want);
  }
  // Cells that come back after a cut are emptied.
  for (std::size_t i = cell_count_; i < count; ++i) At(i) = Cell{};
  cell_count_ = count;
}

void ResultArray::Reset(int cols, int upper_row) {
  cols_ = cols < 0 ? 0 : cols;
  upper_row_ = cols_ == 0 ? 0 : (upper_row < 0 ? 0 : upper_row);
  cells_.clear();
  cell_count_ = 0;
  text_.clear();
  own_.clear();
  ResizeCells(static_cast<std::size_t>(upper_row_ + 1) * static_cast<std::size_t>(cols_ ? cols_ : 1));
}

void ResultArray::SetUpperRow(int upper_row) {
  if (cols_ == 0) return;
  if (upper_row < 0) upper_row = 0;
  upper_row_ = upper_row;
  ResizeCells(static_cast<std::size_t>(upper_row_ + 1) * static_cast<std::size_t>(cols_));
}

bool ResultArray::InRange(int col, int row) const {
  if (cols_ == 0) return col == 0 && row == 0;
  return col >= 1 && col <= cols_ && row >= 0 && row <= upper_row_;
}

std::string_view ResultArray::Get(int col, int row) const {
  if (!InRange(col, row)) return {};
  const Cell& c = At(Index(col, row));
  if (c.len & kLong) return own_[c.off];
  return std::string_view(text_[c.off / kTextBlock]).substr(c.off % kTextBlock, c.len);
}

void ResultArray::Set(int col, int row, std::string_view value) {
  if (!InRange(col, row)) throw std::out_of_range("ResultArray cell out of range");
  Cell& c = At(Index(col, row));
  if (value.size() > kOwnText) {
    if (value.size() >= kLong || own_.size() >= kLong) throw std::bad_alloc();
    own_.emplace_back(value);
    c = {static_cast<std::uint32_t>(own_.size() - 1), kLong};
    return;
  }
  if (text_.empty() || text_.back().size() + value.size() > kTextBlock) {
    if (text_.size() >= 0xFFFFFFFFu / kTextBlock) throw std::bad_alloc();
    text_.emplace_back();
  }
  std::string& block = text_.back();
  // A block grows by doubling up to its size, never beyond it.
  if (block.capacity() < block.size() + value.size())
    block.reserve(std::min(kTextBlock, std::max({block.capacity() * 2, block.size() + value.size(), std::size_t{256}})));
  c.off = static_cast<std::uint32_t>((text_.size() - 1) * kTextBlock + block.size());
  c.len = static_cast<std::uint32_t>(value.size());
  block.append(value);
}

void ResultArray::Compact() {
  cells_.shrink_to_fit();
  if (!cells_.empty()) cells_.back().shrink_to_fit();
  text_.shrink_to_fit();
  if (!text_.empty()) text_.back().shrink_to_fit();
  own_.shrink_to_fit();
}

std::size_t ResultArray::MemoryBytes() const {
  std::size_t n = cells_.capacity() * sizeof(std::vector<Cell>) + text_.capacity() * sizeof(std::string) +
                  own_.capacity() * sizeof(std::string);
  for (const auto& b : cells_) n += b.capacity() * sizeof(Cell);
  for (const auto& b : text_) n += b.capacity();
  for (const auto& t : own_) n += t.capacity();
  return n;
}

std::size_t ResultArray::TextBytes() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < cell_count_; ++i) {
    const Cell& c = At(i);
    n += (c.len & kLong) ? own_[c.off].size() : c.len;
  }
  return n;
}

}  // namespace design
