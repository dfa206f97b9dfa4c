// Grid and list utilities of the builder's forms: the two-grid pickers
// (move rows between an available and an included grid, up, down, count),
// the find forms' row numbers and pages, the code combo boxes' key filter,
// emptying controls, selecting a whole grid row, and small operations on
// text arrays.
//
// Grids: row 0 is the header; an empty grid keeps one data row whose cells
// are all empty. Text arrays: one-dimensional 0-based arrays, where an array
// whose only element is blank counts as empty; 1-based arrays (element 0
// unused) for the column fillers; two-dimensional arrays shaped like a
// ResultArray (columns 1..m, row 0 the names, data rows from 1).
#pragma once

#include <string>
#include <vector>

#include "design/dbaccess/result_array.h"

namespace platform::forms {
class Grid;
class Control;
class ComboBox;
}  // namespace platform::forms

namespace appservices {

using TextList = std::vector<std::string>;

int bldrGetFreeResources();
int bldrInArray(const TextList& array, const std::string& text);
void bldrSetGridTopRow(platform::forms::Grid& grid, int row);
int bldrGridIsEmpty(platform::forms::Grid& grid);
// The caption control: a label or panel whose caption shows the count.
void bldrShowGridRowCount(platform::forms::Grid& grid, platform::forms::Control& caption);
void bldrGridRows2Arr(platform::forms::Grid& grid, design::ResultArray& array, int n);
void bldrGridCol2Arr(platform::forms::Grid& grid, TextList& array, int col);
void bldrGridColDistinct2Arr(platform::forms::Grid& grid, TextList& array, int col);
void bldrDelGridRows(platform::forms::Grid& grid, int first, int last);
void bldrAppendGridRows(platform::forms::Grid& source, platform::forms::Grid& target, int from, int to);
void bldrMoveGridRowsUp(platform::forms::Grid& grid, int visible_rows);
void bldrMoveGridRowsDown(platform::forms::Grid& grid, int visible_rows);
void bldrArrDiff(const TextList& first, const TextList& second, TextList& result);
void bldrArrUnion(TextList& first, const TextList& second);
void bldrArrRowsDiff(const design::ResultArray& first, const design::ResultArray& second, design::ResultArray& result,
                     int n);
void bldrCodeComboKeyPress(int& key, const std::string& codes, int width, platform::forms::ComboBox& combo);
void glo_addRowNr2gridCol(int count, platform::forms::Grid& grid, int start_row);
void glo_rowNr2gridCol(int count, platform::forms::Grid& grid);
void glo_arr2gridCol(const TextList& array, platform::forms::Grid& grid, int col);
void glo_addArr2gridCol(const TextList& array, platform::forms::Grid& grid, int col, int start_row, int page_size);
void glo_clearControl(platform::forms::Control& control);
void glo_selGridRow(platform::forms::Grid& grid);

}  // namespace appservices
