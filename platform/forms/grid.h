// The grid: rows and columns of text cells with fixed (title) rows and
// columns, a current cell, a selection range and a scroll position.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace platform::forms {

class Grid : public Control {
 public:
  Grid(Form* form, std::string name, int index = -1);
  std::string_view Kind() const override { return "Grid"; }

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }

  int Rows() const { return static_cast<int>(cells_.size()); }
  int Cols() const { return cols_; }
  // Error 380 when fewer rows or columns than fixed ones (or none).
  void SetRows(int n);
  void SetCols(int n);
  int FixedRows() const { return fixed_rows_; }
  int FixedCols() const { return fixed_cols_; }
  // Error 380 beyond Rows / Cols.
  void SetFixedRows(int n);
  void SetFixedCols(int n);

  // The current cell; error 380 outside the grid.
  int Row() const { return row_; }
  int Col() const { return col_; }
  void SetRow(int r);
  void SetCol(int c);
  // The current cell's text.
  const std::string& Text() const { return Cell(row_, col_); }
  void SetText(std::string text);
  // Error 381 outside the grid.
  const std::string& TextMatrix(int r, int c) const;
  void SetTextMatrix(int r, int c, std::string text);

  // The first scrollable row shown; error 380 for a fixed row, a row past
  // the end, or one that would leave the last row above the bottom when all
  // rows fit.
  int TopRow() const { return top_row_; }
  void SetTopRow(int r);
  // Counted up by each TopRow that code sets: a view scrolls its rows to
  // TopRow when this changes, and otherwise keeps where it is scrolled.
  unsigned TopRowsSet() const { return top_rows_set_; }
  // The first scrollable row a view shows as it is scrolled (by a person,
  // or to keep the current row in sight); a row outside the scrollable ones
  // is brought within them.
  void KeepShownTopRow(int r);
  int LeftCol() const { return left_col_; }
  void SetLeftCol(int c);
  // Rows that fit below the fixed rows.
  int VisibleRows() const;

  // The selected range (setting Row or Col leaves it; a click selects the
  // cell). Error 380 outside the grid.
  int SelStartRow() const { return sel_[0]; }
  int SelEndRow() const { return sel_[1]; }
  int SelStartCol() const { return sel_[2]; }
  int SelEndCol() const { return sel_[3]; }
  void SetSelStartRow(int r) { SetSel(0, r); }
  void SetSelEndRow(int r) { SetSel(1, r); }
  void SetSelStartCol(int c) { SetSel(2, c); }
  void SetSelEndCol(int c) { SetSel(3, c); }
  // The selected cells: columns joined by Tab, rows by CR.
  std::string Clip() const;
  // Fills the selection from such text.
  void SetClip(std::string_view text);

  Twips ColWidth(int c) const;
  void SetColWidth(int c, Twips w);
  Twips RowHeight(int r) const;
  void SetRowHeight(int r, Twips h);
  // 0 left, 1 right, 2 centre; FixedAlignment for the fixed cells.
  int ColAlignment(int c) const;
  void SetColAlignment(int c, int a);
  int FixedAlignment(int c) const;
  void SetFixedAlignment(int c, int a);

  // Adds a row of cells joined by Tab at `index` (-1: the end).
  void AddItem(std::string_view cells, int index = -1);
  // Removes a scrollable row; error 5 for a fixed or missing row.
  void RemoveItem(int index);

  Event<> RowColChange, SelChange;

  void UserClickCell(int row, int col);
  void UserKeyDown(int code, int shift) override;

 private:
  const std::string& Cell(int r, int c) const;
  void CheckCell(int r, int c, int error) const;
  void SetSel(int which, int value);
  void ClampSel();
  std::vector<std::vector<std::string>> cells_;
  std::vector<Twips> col_widths_, row_heights_;
  std::vector<int> col_alignments_, fixed_alignments_;
  int cols_ = 2;
  int fixed_rows_ = 1, fixed_cols_ = 1;
  int row_ = 1, col_ = 1;
  int sel_[4] = {1, 1, 1, 1};  // start row, end row, start col, end col
  int top_row_ = 1, left_col_ = 1;
  unsigned top_rows_set_ = 0;
};

}  // namespace platform::forms
