#include "platform/forms/grid.h"

#include <algorithm>
#include <cmath>

namespace platform::forms {

namespace {
constexpr Twips kDefaultColWidth = 960, kDefaultRowHeight = 240;
}

Grid::Grid(Form* form, std::string name, int index) : Control(form, std::move(name), index) {
  BackColor = vbWindowBackground;
  Width = 4800;
  Height = 2400;
  cells_.assign(2, std::vector<std::string>(2));
  col_widths_.assign(2, kDefaultColWidth);
  row_heights_.assign(2, kDefaultRowHeight);
  col_alignments_.assign(2, 0);
  fixed_alignments_.assign(2, 0);
}

void Grid::KeepDesign() {
  Keep(cells_, col_widths_, row_heights_, col_alignments_, fixed_alignments_, cols_, fixed_rows_, fixed_cols_, row_,
       col_, sel_[0], sel_[1], sel_[2], sel_[3], top_row_, left_col_);
}

void Grid::SetSel(int which, int value) {
  if (value < 0 || value >= (which < 2 ? Rows() : cols_)) RaiseError(kErrInvalidPropertyValue, "selection");
  sel_[which] = value;
}

void Grid::ClampSel() {
  for (int i = 0; i < 4; ++i) sel_[i] = std::max(0, std::min(sel_[i], (i < 2 ? Rows() : cols_) - 1));
}

void Grid::CheckCell(int r, int c, int error) const {
  if (r < 0 || r >= Rows() || c < 0 || c >= cols_) RaiseError(error, name() + " cell " + std::to_string(r) + "," + std::to_string(c));
}

const std::string& Grid::Cell(int r, int c) const {
  CheckCell(r, c, kErrInvalidPropertyArrayIndex);
  return cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
}

void Grid::SetRows(int n) {
  if (n < 1 || n < fixed_rows_) RaiseError(kErrInvalidPropertyValue, "Rows");
  cells_.resize(static_cast<std::size_t>(n), std::vector<std::string>(static_cast<std::size_t>(cols_)));
  row_heights_.resize(static_cast<std::size_t>(n), kDefaultRowHeight);
  row_ = std::min(row_, n - 1);
  top_row_ = std::min(top_row_, n - 1);
  ClampSel();
}

void Grid::SetCols(int n) {
  if (n < 1 || n < fixed_cols_) RaiseError(kErrInvalidPropertyValue, "Cols");
  for (auto& r : cells_) r.resize(static_cast<std::size_t>(n));
  cols_ = n;
  col_widths_.resize(static_cast<std::size_t>(n), kDefaultColWidth);
  col_alignments_.resize(static_cast<std::size_t>(n), 0);
  fixed_alignments_.resize(static_cast<std::size_t>(n), 0);
  col_ = std::min(col_, n - 1);
  left_col_ = std::min(left_col_, n - 1);
  ClampSel();
}

void Grid::SetFixedRows(int n) {
  if (n < 0 || n > Rows()) RaiseError(kErrInvalidPropertyValue, "FixedRows");
  fixed_rows_ = n;
  row_ = top_row_ = std::min(std::max(row_, n), Rows() - 1);
}

void Grid::SetFixedCols(int n) {
  if (n < 0 || n > cols_) RaiseError(kErrInvalidPropertyValue, "FixedCols");
  fixed_cols_ = n;
  col_ = left_col_ = std::min(std::max(col_, n), cols_ - 1);
}

void Grid::SetRow(int r) {
  if (r < 0 || r >= Rows()) RaiseError(kErrInvalidPropertyValue, "Row");
  row_ = r;
}

void Grid::SetCol(int c) {
  if (c < 0 || c >= cols_) RaiseError(kErrInvalidPropertyValue, "Col");
  col_ = c;
}

void Grid::SetText(std::string text) {
  CheckCell(row_, col_, kErrInvalidPropertyValue);
  cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = std::move(text);
}

const std::string& Grid::TextMatrix(int r, int c) const { return Cell(r, c); }

void Grid::SetTextMatrix(int r, int c, std::string text) {
  CheckCell(r, c, kErrInvalidPropertyArrayIndex);
  cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = std::move(text);
}

int Grid::VisibleRows() const {
  Twips room = Height;
  for (int r = 0; r < fixed_rows_; ++r) room -= row_heights_[static_cast<std::size_t>(r)];
  int n = 0;
  for (int r = top_row_; r < Rows() && room >= row_heights_[static_cast<std::size_t>(r)]; ++r, ++n)
    room -= row_heights_[static_cast<std::size_t>(r)];
  return n;
}

void Grid::SetTopRow(int r) {
  if (r < fixed_rows_ || r >= Rows()) RaiseError(kErrInvalidPropertyValue, "TopRow");
  // The grid scrolls no further than to show the last row at the bottom.
  Twips room = Height;
  for (int i = 0; i < fixed_rows_; ++i) room -= row_heights_[static_cast<std::size_t>(i)];
  int last_top = Rows() - 1;
  for (Twips used = row_heights_[static_cast<std::size_t>(last_top)];
       last_top > fixed_rows_ && used + row_heights_[static_cast<std::size_t>(last_top - 1)] <= room;)
    used += row_heights_[static_cast<std::size_t>(--last_top)];
  if (r > last_top) RaiseError(kErrInvalidPropertyValue, "TopRow");
  top_row_ = r;
  ++top_rows_set_;
}

void Grid::KeepShownTopRow(int r) { top_row_ = std::max(std::min(r, Rows() - 1), std::min(fixed_rows_, Rows() - 1)); }

void Grid::SetLeftCol(int c) {
  if (c < fixed_cols_ || c >= cols_) RaiseError(kErrInvalidPropertyValue, "LeftCol");
  left_col_ = c;
}

std::string Grid::Clip() const {
  std::string out;
  const int r0 = std::min(sel_[0], sel_[1]), r1 = std::max(sel_[0], sel_[1]);
  const int c0 = std::min(sel_[2], sel_[3]), c1 = std::max(sel_[2], sel_[3]);
  for (int r = r0; r <= r1; ++r) {
    if (r > r0) out += '\r';
    for (int c = c0; c <= c1; ++c) {
      if (c > c0) out += '\t';
      out += Cell(r, c);
    }
  }
  return out;
}

void Grid::SetClip(std::string_view text) {
  const int r0 = std::min(sel_[0], sel_[1]), r1 = std::max(sel_[0], sel_[1]);
  const int c0 = std::min(sel_[2], sel_[3]), c1 = std::max(sel_[2], sel_[3]);
  // Cells of the selection that the text does not reach are emptied.
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].clear();
  int r = r0, c = c0;
  std::string cell;
  auto put = [&] {
    if (r <= r1 && c <= c1) cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = cell;
    cell.clear();
  };
  for (char ch : text) {
    if (ch == '\t') {
      put();
      ++c;
    } else if (ch == '\r') {
      put();
      ++r;
      c = c0;
    } else if (ch != '\n') {
      cell += ch;
    }
  }
  put();
}

Twips Grid::ColWidth(int c) const {
  if (c < 0 || c >= cols_) RaiseError(kErrInvalidPropertyArrayIndex, "ColWidth");
  return col_widths_[static_cast<std::size_t>(c)];
}

void Grid::SetColWidth(int c, Twips w) {
  if (c < 0 || c >= cols_ || w < 0) RaiseError(kErrInvalidPropertyArrayIndex, "ColWidth");
  col_widths_[static_cast<std::size_t>(c)] = w;
}

Twips Grid::RowHeight(int r) const {
  if (r < 0 || r >= Rows()) RaiseError(kErrInvalidPropertyArrayIndex, "RowHeight");
  return row_heights_[static_cast<std::size_t>(r)];
}

void Grid::SetRowHeight(int r, Twips h) {
  if (r < 0 || r >= Rows() || h < 0) RaiseError(kErrInvalidPropertyArrayIndex, "RowHeight");
  row_heights_[static_cast<std::size_t>(r)] = h;
}

int Grid::FixedAlignment(int c) const {
  if (c < 0 || c >= cols_) RaiseError(kErrInvalidPropertyArrayIndex, "FixedAlignment");
  return fixed_alignments_[static_cast<std::size_t>(c)];
}

void Grid::SetFixedAlignment(int c, int a) {
  if (c < 0 || c >= cols_) RaiseError(kErrInvalidPropertyArrayIndex, "FixedAlignment");
  fixed_alignments_[static_cast<std::size_t>(c)] = a;
}

int Grid::ColAlignment(int c) const {
  if (c < 0 || c >= cols_) RaiseError(kErrInvalidPropertyArrayIndex, "ColAlignment");
  return col_alignments_[static_cast<std::size_t>(c)];
}

void Grid::SetColAlignment(int c, int a) {
  if (c < 0 || c >= cols_) RaiseError(kErrInvalidPropertyArrayIndex, "ColAlignment");
  col_alignments_[static_cast<std::size_t>(c)] = a;
}

void Grid::AddItem(std::string_view text, int index) {
  if (index < -1 || index > Rows()) RaiseError(kErrInvalidCall, "AddItem index");
  std::vector<std::string> row(static_cast<std::size_t>(cols_));
  std::size_t c = 0, start = 0;
  for (;;) {
    std::size_t tab = text.find('\t', start);
    if (c < row.size()) row[c] = std::string(text.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
    ++c;
  }
  std::size_t at = index < 0 ? cells_.size() : static_cast<std::size_t>(index);
  cells_.insert(cells_.begin() + static_cast<long>(at), std::move(row));
  row_heights_.insert(row_heights_.begin() + static_cast<long>(at), kDefaultRowHeight);
}

void Grid::RemoveItem(int index) {
  if (index < fixed_rows_ || index >= Rows()) RaiseError(kErrInvalidCall, "RemoveItem index");
  if (Rows() - 1 <= fixed_rows_) RaiseError(kErrInvalidCall, "RemoveItem: the last scrollable row");
  cells_.erase(cells_.begin() + index);
  row_heights_.erase(row_heights_.begin() + index);
  row_ = std::min(row_, Rows() - 1);
  top_row_ = std::min(top_row_, Rows() - 1);
  ClampSel();
}

void Grid::UserClickCell(int row, int col) {
  if (row < 0 || row >= Rows() || col < 0 || col >= cols_)
    throw ScriptFailure(name() + ": no cell " + std::to_string(row) + "," + std::to_string(col));
  if (!UserPress()) {
    UserRelease();
    return;
  }
  // A click on a fixed cell does not move the current cell.
  if (row >= fixed_rows_ && col >= fixed_cols_) {
    bool moved = row != row_ || col != col_;
    row_ = sel_[0] = sel_[1] = row;
    col_ = sel_[2] = sel_[3] = col;
    if (moved) Raise(RowColChange, "RowColChange");
    Raise(SelChange, "SelChange");
  }
  UserRelease();
  Raise(Click, "Click");
}

void Grid::UserKeyDown(int code, int shift) {
  int r = row_, c = col_;
  if (code == vbKeyUp) r = std::max(fixed_rows_, r - 1);
  else if (code == vbKeyDown) r = std::min(Rows() - 1, r + 1);
  else if (code == vbKeyLeft) c = std::max(fixed_cols_, c - 1);
  else if (code == vbKeyRight) c = std::min(cols_ - 1, c + 1);
  else return;
  if (r == row_ && c == col_) return;
  row_ = sel_[0] = sel_[1] = r;
  col_ = sel_[2] = sel_[3] = c;
  if (row_ < top_row_) top_row_ = row_;
  else if (VisibleRows() > 0 && row_ >= top_row_ + VisibleRows()) top_row_ = row_ - VisibleRows() + 1;
  Raise(RowColChange, "RowColChange");
}

}  // namespace platform::forms
