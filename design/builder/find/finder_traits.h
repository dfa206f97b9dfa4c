// What sets one finder apart from the others: its window's texts, buffers,
// known callers and page reading.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "design/builder/find/finders.h"

namespace find {

// A further selection box of a finder (beside the first one), with its
// label above it.
struct SelectionBox {
  std::string column, label;
  int length = 15, width = 2400, left = 0;
  std::vector<std::string> help_lines;
  std::string help_label;
};

struct FinderTraits {
  std::string prefix;   // "tabfi"
  std::string caption;  // "Find Table"
  std::string column;   // key column of the selection box: tsel_<column>
  std::string label;    // "Table name:"
  int box_length = 15;
  int box_width = 2400;
  bool upper_case = true;
  std::vector<appservices::BufferKey> data_keys, valid_keys;
  std::vector<std::pair<appservices::BufferKey, int>> curr_keys;  // entry, grid column
  std::vector<std::pair<std::string, int>> headings;               // text, width factor
  std::vector<std::string> help_lines;                             // of the selection box
  std::string help_label;
  std::vector<SelectionBox> more_boxes;
  std::string help_keyword;
  std::vector<std::string> disable_callers, return_callers;
  bool skip_check_at_load = false;   // loading sets gVsSkipFieldCheck "Y"
  bool lookup_only = false;          // cannot hand a row back
  bool every_activation = false;     // reads the first page at every activation
  bool no_focus_preset = false;      // activation leaves gVoFocusField alone
  bool field_help = false;           // Help shows the field help, F1 always the keyword
  bool form_title = false;           // boxes titled "Form: " + caption
  bool rewrite_panels = false;       // column 3 shows the form names
  bool print_button = true;          // the window has the Print button
  bool centred = false;              // the window opens in the middle of the screen
  int search_left = 4200;            // left of "Search Where"; the first-page button before it
  int rows_per_page = 50;
  bool keeps_rows_when_none = false;  // a first page of no rows empties the cells, keeping the rows
  // The places of the selection area and the grid (twips): the selection
  // frame's width is the client width less `frame_inset`; the selection
  // boxes' panels stand at `box_left`, `box_top`, "Search Where" at
  // `search_top`, the grid's panel at `grid_left`. `label_in_front`: a
  // single box has its label in front of it on its line, not above it.
  int frame_inset = 105, box_left = 150, box_top = 510, search_top = 180, grid_left = 60;
  bool label_in_front = false;
  bool borderless_boxes = false;      // the selection boxes draw no border: their panels' inset edges frame them
  int button_height = 330;            // of the row of buttons at the bottom
  int width = 9210, height = 4170;   // client size
  int grid_width = 9120, grid_height = 2535;
  // Reads a page into `out` (one array per page column); `grid_columns`
  // gives each array's grid column. Returns the query's result, or 1 when
  // the read was refused before any query ran (the message shown).
  std::function<int(FindWindow&, const std::string& page_mode, const std::string& selection,
                    std::vector<TextArray>& out)>
      read;
  std::vector<int> grid_columns;
  int count_array = 0;  // the array whose size is the page's row count
  // Whether array i is written into the grid (all when not given).
  std::function<bool(FindWindow&, int)> writes_array;

  std::string FormName() const { return prefix + "_sB"; }
  std::string BoxName() const { return "tsel_" + column; }
};

const FinderTraits& TraitsOf(const std::string& prefix);

// Adds a finder of another program (the utility's) to the table; its prefix
// must not be one of the builder's.
void RegisterFinder(FinderTraits traits);

// One page query: the rows of `from` whose `search` column is LIKE the
// selection, read one page at a time in the order of `key`.
struct PageQuery {
  const char* kind;
  std::string select;                 // the selected columns
  std::string from;
  std::string fixed;                  // fixed conditions, "" for none
  std::string search;                 // the column the selection matches
  std::vector<std::string> more_search;  // columns of further selections
  std::string order;                  // ORDER BY list
  std::vector<std::string> key;       // the order key, as expressions
  std::vector<int> key_pos;           // and as result columns (1 based)
  std::vector<std::string> out;       // result columns of the out arrays
};

// Reads page "FPAGE" or "NPAGE" of a query for a finder: 0 done (outcome in
// gVsIoStatus), -1 failure. `fixed_values` are the parameters of the fixed
// conditions.
int RunPageQuery(FinderModule& m, const PageQuery& q, const std::vector<std::string>& fixed_values,
                 const std::string& mode, int rows, const std::string& selection, const std::vector<TextArray*>& outs);
// The same with one selection for `search` and one for each column of
// `more_search`, all of which must match.
int RunPageQuery(FinderModule& m, const PageQuery& q, const std::vector<std::string>& fixed_values,
                 const std::string& mode, int rows, const std::vector<std::string>& selections,
                 const std::vector<TextArray*>& outs);

}  // namespace find
