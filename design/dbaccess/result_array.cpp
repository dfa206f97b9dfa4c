#include "design/dbaccess/result_array.h"

#include <stdexcept>

namespace design {

void ResultArray::Reset(int cols, int upper_row) {
  cols_ = cols < 0 ? 0 : cols;
  upper_row_ = cols_ == 0 ? 0 : (upper_row < 0 ? 0 : upper_row);
  cells_.assign(static_cast<std::size_t>(upper_row_ + 1) * static_cast<std::size_t>(cols_ ? cols_ : 1), Cell{});
  text_.clear();
}

void ResultArray::SetUpperRow(int upper_row) {
  if (cols_ == 0) return;
  if (upper_row < 0) upper_row = 0;
  upper_row_ = upper_row;
  cells_.resize(static_cast<std::size_t>(upper_row_ + 1) * static_cast<std::size_t>(cols_));
}

bool ResultArray::InRange(int col, int row) const {
  if (cols_ == 0) return col == 0 && row == 0;
  return col >= 1 && col <= cols_ && row >= 0 && row <= upper_row_;
}

std::string_view ResultArray::Get(int col, int row) const {
  if (!InRange(col, row)) return {};
  const Cell& c = cells_[Index(col, row)];
  return std::string_view(text_).substr(c.off, c.len);
}

void ResultArray::Set(int col, int row, std::string_view value) {
  if (!InRange(col, row)) throw std::out_of_range("ResultArray cell out of range");
  if (text_.size() + value.size() > 0xFFFFFFFFu) throw std::bad_alloc();
  Cell& c = cells_[Index(col, row)];
  c.off = static_cast<std::uint32_t>(text_.size());
  c.len = static_cast<std::uint32_t>(value.size());
  text_.append(value);
}

void ResultArray::Compact() {
  cells_.shrink_to_fit();
  text_.shrink_to_fit();
}

std::size_t ResultArray::TextBytes() const {
  std::size_t n = 0;
  for (const Cell& c : cells_) n += c.len;
  return n;
}

}  // namespace design
