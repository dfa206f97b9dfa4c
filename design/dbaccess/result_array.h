// ResultArray: the two-dimensional text result of a query. Columns are
// numbered from 1, rows from 0; row 0 holds the column names. All texts of
// one array share one buffer, so a large result costs its text plus eight
// bytes per cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace design {

class ResultArray {
 public:
  ResultArray() { Reset(0, 0); }

  // Columns 1..cols, rows 0..upper_row, every cell empty. Reset(0, 0) is the
  // single empty cell that stands for "no result columns".
  void Reset(int cols, int upper_row);
  // Keeps the cells of the rows that stay; new rows are empty.
  void SetUpperRow(int upper_row);

  int Cols() const { return cols_; }
  int UpperRow() const { return upper_row_; }
  // True for the single empty cell (bounds 0 to 0 in both dimensions).
  bool IsSingleEmptyCell() const { return cols_ == 0; }

  std::string_view Get(int col, int row) const;
  std::string Str(int col, int row) const { return std::string(Get(col, row)); }
  void Set(int col, int row, std::string_view value);

  // Releases spare capacity after the array has reached its final size.
  void Compact();
  // Bytes held by the array (text buffer plus cell table), for benchmarks.
  std::size_t MemoryBytes() const { return text_.capacity() + cells_.capacity() * sizeof(Cell); }
  std::size_t TextBytes() const;

 private:
  struct Cell {
    std::uint32_t off = 0;
    std::uint32_t len = 0;
  };
  std::size_t Index(int col, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_ ? cols_ : 1) +
           static_cast<std::size_t>(cols_ ? col - 1 : 0);
  }
  bool InRange(int col, int row) const;

  int cols_ = 0;
  int upper_row_ = 0;
  std::vector<Cell> cells_;
  std::string text_;
};

}  // namespace design
