// ResultArray: the two-dimensional text result of a query. Columns are
// numbered from 1, rows from 0; row 0 holds the column names. The texts of
// one array share blocks of text and the cells blocks of cells, so a large
// result costs its text plus eight bytes per cell, and growing it never
// copies what it holds: its peak is hardly above its final size.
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
  // Bytes held by the array (text and cell blocks), for benchmarks.
  std::size_t MemoryBytes() const;
  std::size_t TextBytes() const;

 private:
  // A text of a cell: `off` into the text blocks (block number times the
  // block size plus the place in it), or, with kLong in `len`, the number of
  // a text of its own.
  struct Cell {
    std::uint32_t off = 0;
    std::uint32_t len = 0;
  };
  static constexpr std::size_t kCellBlock = 16384;
  static constexpr std::size_t kTextBlock = 262144;
  static constexpr std::size_t kOwnText = 4096;  // longer texts are kept by themselves
  static constexpr std::uint32_t kLong = 0x80000000u;

  std::size_t Index(int col, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_ ? cols_ : 1) +
           static_cast<std::size_t>(cols_ ? col - 1 : 0);
  }
  bool InRange(int col, int row) const;
  Cell& At(std::size_t i) { return cells_[i / kCellBlock][i % kCellBlock]; }
  const Cell& At(std::size_t i) const { return cells_[i / kCellBlock][i % kCellBlock]; }
  // Makes `count` cells, the new ones empty.
  void ResizeCells(std::size_t count);

  int cols_ = 0;
  int upper_row_ = 0;
  std::vector<std::vector<Cell>> cells_;
  std::size_t cell_count_ = 0;
  std::vector<std::string> text_;  // blocks of kTextBlock capacity
  std::vector<std::string> own_;   // texts longer than kOwnText
};

}  // namespace design
