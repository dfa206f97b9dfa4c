#include "design/builder/appservices/grid_utils.h"

#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

namespace appservices {

namespace forms = platform::forms;

namespace {

bool Empty(const TextList& a) { return a.empty() || (a.size() == 1 && platform::Trim(a[0]).empty()); }

void Add(TextList& a, const std::string& v, bool empty) {
  if (empty) {
    if (a.empty()) a.push_back(v);
    else a[0] = v;
  } else {
    a.push_back(v);
  }
}

bool Contains(const TextList& a, const std::string& v) {
  for (const auto& e : a)
    if (e == v) return true;
  return false;
}

void SwapRows(forms::Grid& g, int a, int b) {
  for (int c = 0; c < g.Cols(); ++c) {
    std::string t = g.TextMatrix(a, c);
    g.SetTextMatrix(a, c, g.TextMatrix(b, c));
    g.SetTextMatrix(b, c, t);
  }
}

// A new last row, with the columns 1..cols (cells that stand are kept).
int NewRow(design::ResultArray& a, int cols) {
  if (a.Cols() != cols) {
    design::ResultArray grown;
    grown.Reset(cols, a.IsSingleEmptyCell() ? 0 : a.UpperRow());
    for (int r = 0; !a.IsSingleEmptyCell() && r <= a.UpperRow(); ++r)
      for (int c = 1; c <= std::min(cols, a.Cols()); ++c) grown.Set(c, r, a.Get(c, r));
    a = grown;
  }
  a.SetUpperRow(a.UpperRow() + 1);
  return a.UpperRow();
}

}  // namespace

int bldrGetFreeResources() { return 20; }

int bldrInArray(const TextList& array, const std::string& text) { return Contains(array, text) ? -1 : 0; }

void bldrSetGridTopRow(forms::Grid& grid, int row) {
  for (int r = row > 0 ? row : 1; r >= 1; --r) {
    try {
      grid.SetTopRow(r);
      return;
    } catch (const forms::RuntimeError&) {
    }
  }
  // A grid that refuses even row 1 (no data rows) keeps its scroll position.
}

int bldrGridIsEmpty(forms::Grid& grid) {
  if (grid.Rows() != 2) return 0;
  grid.SetRow(1);
  for (int c = 0; c < grid.Cols(); ++c) {
    grid.SetCol(c);
    if (!grid.Text().empty()) return 0;
  }
  return -1;
}

void bldrShowGridRowCount(forms::Grid& grid, forms::Control& caption) {
  int count = grid.Rows() - 1;
  if (count == 1) {
    grid.SetRow(1);
    grid.SetCol(0);
    if (grid.Text().empty()) count = 0;
  }
  const std::string text = std::to_string(count);
  if (auto* p = dynamic_cast<forms::Panel3D*>(&caption)) p->Caption = text;
  else if (auto* l = dynamic_cast<forms::Label*>(&caption)) l->Caption = text;
}

void bldrGridRows2Arr(forms::Grid& grid, design::ResultArray& array, int n) {
  for (int row = 1; row < grid.Rows(); ++row) {
    int r = NewRow(array, 2);
    for (int c = 0; c < n; ++c) array.Set(c + 1, r, grid.TextMatrix(row, c));
  }
}

void bldrGridCol2Arr(forms::Grid& grid, TextList& array, int col) {
  grid.SetCol(col);
  for (int i = 1; i < grid.Rows(); ++i) {
    if (static_cast<std::size_t>(i - 1) >= array.size()) array.resize(static_cast<std::size_t>(i));
    grid.SetRow(i);
    array[static_cast<std::size_t>(i - 1)] = grid.Text();
  }
}

void bldrGridColDistinct2Arr(forms::Grid& grid, TextList& array, int col) {
  grid.SetRow(1);
  grid.SetCol(col);
  if (grid.Rows() <= 2 && grid.Text().empty()) return;
  for (int r = 1; r < grid.Rows(); ++r) {
    grid.SetRow(r);
    const std::string v = grid.Text();
    if (Contains(array, v)) continue;
    Add(array, v, Empty(array));
  }
}

void bldrDelGridRows(forms::Grid& grid, int first, int last) {
  for (int i = first; i >= last; --i) {
    if (grid.Rows() == 2 && i == 1) {
      grid.SetRow(1);
      for (int c = 0; c < grid.Cols(); ++c) {
        grid.SetCol(c);
        grid.SetText("");
      }
    } else {
      grid.RemoveItem(i);
      grid.SetSelStartRow(grid.Row());
    }
  }
}

void bldrAppendGridRows(forms::Grid& source, forms::Grid& target, int from, int to) {
  for (int i = from; i <= to; ++i) {
    std::vector<std::string> cells;
    for (int c = 0; c < source.Cols(); ++c) cells.push_back(source.TextMatrix(i, c));
    if (bldrGridIsEmpty(target)) {
      for (int c = 0; c < source.Cols(); ++c) {
        target.SetCol(c);
        target.SetText(cells[static_cast<std::size_t>(c)]);
      }
    } else {
      std::string line;
      for (std::size_t c = 0; c < cells.size(); ++c) line += (c ? "\t" : "") + cells[c];
      target.AddItem(line);
    }
  }
}

void bldrMoveGridRowsUp(forms::Grid& grid, int visible_rows) {
  if (grid.SelStartRow() == 1) return;
  for (int i = grid.SelStartRow(); i <= grid.SelEndRow(); ++i)
    if (i > 1) SwapRows(grid, i - 1, i);
  if (grid.SelStartRow() > 1) {
    const int start = grid.SelStartRow() - 1, end = grid.SelEndRow() - 1;
    grid.SetSelStartRow(start);
    grid.SetSelEndRow(end);
  }
  if (grid.Rows() - grid.SelStartRow() - 1 >= visible_rows - 1)
    bldrSetGridTopRow(grid, grid.SelEndRow() - visible_rows + 1);
}

void bldrMoveGridRowsDown(forms::Grid& grid, int visible_rows) {
  const int last = grid.Rows() - 1;
  if (grid.SelEndRow() == last) return;
  for (int i = grid.SelEndRow(); i >= grid.SelStartRow(); --i)
    if (i < last) SwapRows(grid, i, i + 1);
  if (grid.SelEndRow() < last) {
    const int start = grid.SelStartRow() + 1, end = grid.SelEndRow() + 1;
    grid.SetSelEndRow(end);
    grid.SetSelStartRow(start);
  }
  if (grid.SelEndRow() >= visible_rows) bldrSetGridTopRow(grid, grid.SelStartRow());
}

void bldrArrDiff(const TextList& first, const TextList& second, TextList& result) {
  bool empty = Empty(result);
  for (const auto& v : first) {
    if (Contains(second, v)) continue;
    Add(result, v, empty);
    empty = false;
  }
}

void bldrArrUnion(TextList& first, const TextList& second) {
  if (Empty(second)) return;
  for (const auto& v : second) {
    if (Contains(first, v)) continue;
    Add(first, v, Empty(first));
  }
}

void bldrArrRowsDiff(const design::ResultArray& first, const design::ResultArray& second, design::ResultArray& result,
                     int n) {
  for (int i = 1; i <= first.UpperRow(); ++i) {
    bool found = false;
    for (int j = 1; j <= second.UpperRow() && !found; ++j) {
      bool same = true;
      for (int c = 1; c <= n && same; ++c)
        same = platform::Trim(first.Get(c, i)) == platform::Trim(second.Get(c, j));
      found = same;
    }
    if (found) continue;
    int r = NewRow(result, first.Cols());
    for (int c = 1; c <= first.Cols(); ++c) result.Set(c, r, first.Get(c, i));
  }
}

void bldrCodeComboKeyPress(int& key, const std::string& codes, int width, forms::ComboBox& combo) {
  if (key == 8 || key == 9 || key == 13) return;
  bool candidate = false;
  const int w = width < 1 ? 1 : width;
  for (std::size_t p = 0; p < codes.size(); p += static_cast<std::size_t>(w)) {
    const char c = codes[p];
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char low = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == up || key == low) candidate = true;
  }
  // A complete code takes no second letter; a longer stored value does.
  if (candidate && static_cast<int>(combo.Text().size()) == w && combo.SelLength() == 0) candidate = false;
  if (!candidate) {
    key = 0;
    forms::Beep();
  }
}

void glo_addRowNr2gridCol(int count, forms::Grid& grid, int start_row) {
  grid.SetCol(0);
  for (int i = start_row; i < start_row + count; ++i) {
    grid.SetRow(i);
    grid.SetText(std::to_string(i));
  }
}

void glo_rowNr2gridCol(int count, forms::Grid& grid) {
  if (grid.Rows() != count + 1) grid.SetRows(count + 1);
  grid.SetCol(0);
  grid.SetRow(0);
  for (int i = 1; i <= count; ++i) {
    grid.SetRow(i);
    grid.SetText(std::to_string(i));
  }
}

void glo_arr2gridCol(const TextList& array, forms::Grid& grid, int col) {
  const int n = array.empty() ? 0 : static_cast<int>(array.size()) - 1;
  if (grid.Rows() != n + 1) grid.SetRows(n + 1);
  grid.SetCol(col);
  for (int i = 1; i <= n; ++i) {
    grid.SetRow(i);
    grid.SetText(array[static_cast<std::size_t>(i)]);
  }
  if (n != 0) grid.SetRow(1);
}

void glo_addArr2gridCol(const TextList& array, forms::Grid& grid, int col, int start_row, int page_size) {
  const int n = array.empty() ? 0 : static_cast<int>(array.size()) - 1;
  grid.SetCol(col);
  for (int i = 1; i <= n; ++i) {
    grid.SetRow(start_row + i - 1);
    grid.SetText(array[static_cast<std::size_t>(i)]);
  }
  if (n == 0) return;
  grid.SetRow(start_row);
  try {
    grid.SetTopRow(start_row + n - page_size);
  } catch (const forms::RuntimeError&) {
    try {
      grid.SetTopRow(1);
    } catch (const forms::RuntimeError&) {
    }
  }
}

void glo_clearControl(forms::Control& control) {
  if (auto* list = dynamic_cast<forms::ListControl*>(&control)) {
    const int count = list->ListCount();
    for (int i = 0; i < count; ++i) list->RemoveItem(0);
  } else if (auto* text = dynamic_cast<forms::TextBox*>(&control)) {
    text->SetText("");
  } else if (auto* grid = dynamic_cast<forms::Grid*>(&control)) {
    if (grid->Rows() > 1) {
      grid->SetSelStartRow(1);
      grid->SetSelStartCol(0);
      grid->SetSelEndRow(grid->Rows() - 1);
      grid->SetSelEndCol(grid->Cols() - 1);
      grid->SetClip("");
    }
  }
}

void glo_selGridRow(forms::Grid& grid) {
  try {
    if (grid.Row() == 0 && grid.Rows() > 1) grid.SetRow(1);
    grid.SetCol(0);
    grid.SetSelStartCol(0);
    grid.SetSelStartRow(grid.Row());
    grid.SetSelEndRow(grid.Row());
    grid.SetSelEndCol(grid.Cols() - 1);
    grid.SetCol(0);
  } catch (const forms::RuntimeError& e) {
    design::glo_internalError("glo_selGridRow", e.number(), e.what());
  }
}

}  // namespace appservices
