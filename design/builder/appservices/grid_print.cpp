#include "design/builder/appservices/grid_print.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "design/builder/appservices/number_text.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/printer.h"

namespace appservices {

namespace forms = platform::forms;

namespace {

struct HeaderLabel {
  forms::Twips top, left;
  std::string caption;
};
struct Position {
  forms::Twips top, left;
};
struct Value {
  std::string text;
  int tab_index;
};

// The title: the caption before its first "[", then the last text between
// "(" and the next ")".
std::string Title(const std::string& caption) {
  std::size_t bracket = caption.find('[');
  if (bracket == std::string::npos) return caption;
  std::string title = caption.substr(0, bracket);
  for (std::size_t open = caption.find('('); open != std::string::npos; open = caption.find('(', open + 1)) {
    std::size_t close = caption.find(')', open + 1);
    if (close == std::string::npos) break;
    title = caption.substr(open + 1, close - open - 1);
  }
  return title;
}

void Box(const std::string& text, int buttons) { forms::MsgBox(text, buttons, design::gVsAppTitle); }

}  // namespace

void bldrPrintGrid(forms::Form& form) {
  forms::PrinterObject& printer = forms::Printer();
  auto pointer = [](int p) { forms::Screen().SetMousePointer(p); };
  pointer(forms::vbHourglass);
  try {
    auto* grid = dynamic_cast<forms::Grid*>(form.Find("grd_stab"));
    if (!grid) forms::RaiseError(forms::kErrControlNotFound, "grd_stab");
    const std::string title = Title(form.Caption);
    printer.Font.name = "Arial";
    printer.Font.size = grid->Font.size;
    const forms::Twips tx = printer.TwipsPerPixelX, ty = printer.TwipsPerPixelY;
    const forms::Twips text_offset = grid->RowHeight(0) - printer.TextHeight("A");
    if (printer.ScaleHeight() > printer.ScaleWidth()) printer.ScaleLeft = -600;
    else printer.ScaleTop = -700;

    std::vector<HeaderLabel> labels;
    std::vector<Position> positions;
    std::vector<Value> values;
    for (forms::Control* c : form.Controls()) {
      if (auto* l = dynamic_cast<forms::Label*>(c)) {
        if (l->Top < 3000) labels.push_back({l->Top, l->Left, l->Caption});
      } else if (auto* p = dynamic_cast<forms::Panel3D*>(c)) {
        if (p->AutoSize == 3 && p->Height < 1000) positions.push_back({p->Top, p->Left});
      } else if (auto* t = dynamic_cast<forms::TextBox*>(c)) {
        values.push_back({t->Text(), t->TabIndex});
      } else if (auto* cb = dynamic_cast<forms::ComboBox*>(c)) {
        values.push_back({cb->Text(), cb->TabIndex});
      }
    }
    std::stable_sort(positions.begin(), positions.end(), [](const Position& a, const Position& b) {
      return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::stable_sort(values.begin(), values.end(),
                     [](const Value& a, const Value& b) { return a.tab_index < b.tab_index; });
    if (values.size() != positions.size()) {
      pointer(forms::vbDefault);
      Box("Can not print.\rFound " + std::to_string(values.size()) + " textboxes and " +
              std::to_string(positions.size()) + " panels.",
          forms::vbExclamation);
      return;
    }

    std::string answer = forms::InputBox("Columns to print?", "Select Columns", std::to_string(grid->Cols()));
    while (!answer.empty() && !IsNumberText(answer)) {
      forms::Beep();
      Box("Enter a numeric value.", forms::vbExclamation);
      answer = forms::InputBox("Columns to print?", "Select Columns", std::to_string(grid->Cols()));
    }
    form.Refresh();
    if (answer.empty()) {
      pointer(forms::vbDefault);
      return;
    }
    const double number = std::nearbyint(std::strtod(platform::Trim(answer).c_str(), nullptr));  // half to even
    if (number < -32768 || number > 32767) forms::RaiseError(6, "Overflow");
    int n = static_cast<int>(number);
    if (n == 0) {
      pointer(forms::vbDefault);
      return;
    }
    if (n < 0) {
      pointer(forms::vbDefault);
      Box("Enter a positive number of columns.", forms::vbExclamation);
      return;
    }
    n = std::min(n, grid->Cols());

    const forms::Twips right = printer.ScaleWidth() + printer.ScaleLeft;
    const forms::Twips bottom = printer.ScaleHeight() + printer.ScaleTop;
    forms::Twips width = 20 * tx;
    for (int c = 0; c < n; ++c) width += grid->ColWidth(c) + (c > 0 ? tx : 0);
    if (width >= right) {
      int r = forms::MsgBox(
          "The selected number of columns does not fit on one page!\n\nIf You want the columns on one page You have to "
          "reduce the size of the columns in the Grid or select fewer columns.\n\nDo You want to continue printing?",
          forms::vbOKCancel | forms::vbExclamation, design::gVsAppTitle);
      if (r == forms::vbCancel) {
        pointer(forms::vbDefault);
        return;
      }
      form.Refresh();
    }

    auto thick = [&](forms::Twips x1, forms::Twips y1, forms::Twips x2, forms::Twips y2) {
      printer.DrawWidth = 10;
      printer.Line(x1, y1, x2, y2);
    };
    auto thin = [&](forms::Twips x1, forms::Twips y1, forms::Twips x2, forms::Twips y2) {
      printer.DrawWidth = 1;
      printer.Line(x1, y1, x2, y2);
    };
    const int last_row = grid->Rows() - 1;
    int start_row = 0, start_col = 0, page = 0;
    for (bool done = false; !done;) {
      printer.CurrentX = 0;
      printer.CurrentY = 0;
      if (!title.empty()) {
        printer.Font.size = grid->Font.size * 2;
        printer.CurrentX = (printer.ScaleWidth() + 2 * printer.ScaleLeft - printer.TextWidth(title)) / 2;
        printer.Print(title);
        printer.Font.size = grid->Font.size;
      }
      const forms::Twips header_top = printer.CurrentY;
      for (const HeaderLabel& l : labels) {
        printer.CurrentX = l.left;
        printer.CurrentY = l.top + header_top;
        printer.Print(l.caption);
      }
      for (std::size_t i = 0; i < values.size(); ++i) {
        printer.CurrentX = positions[i].left;
        printer.CurrentY = positions[i].top + header_top + 60;
        printer.Print(values[i].text);
      }
      const forms::Twips grid_top = printer.CurrentY + printer.TextHeight("A");
      forms::Twips x = 0, y = grid_top;
      ++page;

      int col = 0, stopped_row = -1, printed_columns = 0;
      while (col <= n - 1) {
        if (col < start_col && col >= grid->FixedCols()) {
          col = start_col;
          continue;
        }
        if (x + grid->ColWidth(col) >= right) break;
        ++printed_columns;
        y = grid_top;
        stopped_row = -1;
        for (int row = 0; row <= last_row;) {
          if (row == 0) {
            thick(5 * tx, y + 5 * ty, x + grid->ColWidth(col), y + 5 * ty);
            y += 10 * ty;
          }
          if (row < start_row && row >= grid->FixedRows()) {
            row = start_row;
            continue;
          }
          if (y + 2 * grid->RowHeight(row) >= bottom) {
            stopped_row = row;
            break;
          }
          grid->SetCol(col);
          grid->SetRow(row);
          const std::string text = grid->Text();
          const forms::Twips text_width = printer.TextWidth(text);
          if (grid->ColWidth(col) > text_width) {
            const forms::Twips indent = (col == 0 || col == grid->FixedCols() - 1) ? 10 * tx : tx;
            const int align = col < grid->FixedCols() ? grid->FixedAlignment(col) : grid->ColAlignment(col);
            forms::Twips cx = x + indent + 10 * tx;
            if (align == 1) cx = x + indent + grid->ColWidth(col) - text_width - 10 * tx;
            else if (align == 2) cx = x + indent + (grid->ColWidth(col) - text_width) / 2;
            printer.CurrentX = cx;
            printer.CurrentY = y + text_offset;
            printer.Print(text);
          }
          y += grid->RowHeight(row);
          if (row == last_row || row == grid->FixedRows() - 1) {
            thick(5 * tx, y + 5 * ty, x + grid->ColWidth(col), y + 5 * ty);
            y += 10 * ty;
          } else {
            thin(0, y, x + grid->ColWidth(col), y);
            y += ty;
          }
          ++row;
        }
        if (col == 0 || (grid->FixedCols() == 0 && col == start_col)) {
          thick(x + 5 * tx, grid_top + 5 * ty, x + 5 * tx, y - 5 * ty);
          x += 10 * tx;
        }
        x += grid->ColWidth(col);
        if (col == n - 1 || col == grid->FixedCols() - 1) {
          thick(x + 5 * tx, grid_top + 5 * ty, x + 5 * tx, y - 5 * ty);
          x += 10 * tx;
        } else {
          thin(x, grid_top, x, y);
          x += tx;
        }
        ++col;
      }

      // A page that can make no progress would repeat without end.
      const bool no_columns = printed_columns == 0 || (col <= n - 1 && col <= start_col && start_col > 0);
      const bool no_rows = stopped_row >= 0 && stopped_row <= std::max(start_row, grid->FixedRows());
      if (no_columns || no_rows) {
        printer.EndDoc();
        pointer(forms::vbDefault);
        Box(no_columns ? "A column of the grid is wider than the page." : "No row of the grid fits below the header.",
            forms::vbExclamation);
        return;
      }
      bool another = true;
      if (stopped_row < 0) {
        if (col <= n - 1) {
          start_row = 0;
          start_col = col;
        } else {
          another = false;
          done = true;
        }
      } else {
        start_row = stopped_row;
      }
      if (page > 1 || another) {
        const std::string page_text = "Page " + std::to_string(page);
        printer.CurrentX = (printer.ScaleWidth() + printer.ScaleLeft - printer.TextWidth(page_text)) / 2;
        printer.CurrentY = bottom - 1.1 * printer.TextHeight("A");
        printer.Print(page_text);
        if (another) printer.NewPage();
      }
    }
    printer.EndDoc();
    pointer(forms::vbDefault);
  } catch (const forms::RuntimeError& e) {
    pointer(forms::vbDefault);
    // The error's own description: for a print that no printer took, why.
    forms::MsgBox("Unexpected error # " + std::to_string(e.number()) + " occurred: " + e.what(), forms::vbCritical,
                  design::gVsAppTitle);
  }
}

}  // namespace appservices
