// The field position calculation: one pass over the included columns of a
// design module, in the order of the included list, gives every column its
// input order and the top and left of its label and text box on the
// generated form (twips), from the project template's layout options.
#include <algorithm>
#include <cmath>
#include <string>

#include "design/builder/connections/define_form.h"
#include "design/builder/project_files/layout_options.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace connections {

namespace forms = platform::forms;
namespace lo = project_files;

LayoutCursor gVtLayoutCursor;

namespace {

constexpr std::int32_t kRightColumn = 3990;
constexpr const char* kMainPanel = "WOLK_PC_DBOX_BP";

// The extended form (1..8) of a panel name, 0 for the main form, -1 for
// any other name.
int PanelNumber(const std::string& panel) {
  const std::string p = platform::Trim(panel);
  if (p == kMainPanel) return 0;
  if (p.size() == 15 && p.compare(0, 14, "WOLK_PC_DBOX_E") == 0 && p[14] >= '1' && p[14] <= '8') return p[14] - '0';
  return -1;
}

void UnknownPanel() {
  forms::Beep();
  forms::MsgBox("Unknown Form Type. The design database is inconsistent.", forms::vbOKOnly | forms::vbCritical,
                design::gVsAppTitle);
}

bool IsKeyPart(const std::string& key_part) {
  const std::string k = platform::Trim(key_part);
  return !k.empty() && k != "0";
}

int OverflowGroup(const std::string& kind) {
  if (kind == "KEY") return 0;
  if (kind == "FLD") return 1;
  if (kind == "STAB") return 2;
  if (kind.size() == 4 && kind.compare(0, 3, "EXT") == 0 && kind[3] >= '1' && kind[3] <= '8') return 2 + kind[3] - '0';
  return -1;
}

double Number(const std::string& text) {
  try {
    return std::stod(platform::Trim(text));
  } catch (...) {
    return 0;
  }
}

void Place(std::int32_t row, std::int32_t col) {
  gVtFldPan.pc_row_pos = row;
  gVtFldPan.pc_col_pos = static_cast<std::int16_t>(std::clamp<std::int32_t>(col, -32768, 32767));
}

}  // namespace

void frmma_bs_InitFieldPositions() {
  LayoutCursor& c = gVtLayoutCursor;
  c = LayoutCursor{};
  c.key_row = lo::MainKeyRow;
  c.key_col = lo::MainFldPosRow;
  c.main_row = lo::MainNonKeyRow;
  c.main_col = lo::MainFldPosRow;
  for (int i = 1; i <= 8; ++i) {
    c.ext_row[static_cast<std::size_t>(i)] = lo::ExtNonKeyRow;
    c.ext_col[static_cast<std::size_t>(i)] = lo::ExtFldPosRow;
  }
  c.order.fill(1);
  c.stab_col = 1;
}

std::int16_t frmma_bs_FieldWidth(int n) {
  const DefineFormInstance& inst = gVtFrmmaInst.at(static_cast<std::size_t>(n));
  std::string label = gVtDictValues.screen_label;
  label.erase(label.find_last_not_of(' ') == std::string::npos ? 0 : label.find_last_not_of(' ') + 1);
  const double chars = label.empty() ? 1 : static_cast<double>(label.size());
  double lbl = 0, text = 0, gap = 0;
  if (platform::Trim(gVtFldPan.panel_name) != kMainPanel) {
    lbl = lo::ExtLblFactor, text = lo::ExtTextFactor, gap = lo::ExtFldDist;
  } else if (platform::Trim(inst.build_block) != "M_TAB") {
    lbl = lo::StabLblFactor, text = lo::StabTextFactor, gap = lo::StabFldDist;
  } else {
    lbl = lo::MainLblFactor, text = lo::MainTextFactor, gap = lo::MainFldDist;
  }
  const double width = std::nearbyint(chars * lbl + gap + Number(gVtDictValues.char_input) * text + gap);
  // A width beyond the 16-bit range is held at its end: such a field
  // always starts a row of its own.
  return static_cast<std::int16_t>(std::clamp(width, -32768.0, 32767.0));
}

void frmma_bs_CalcFieldPosition(int n, const std::string& table) {
  const DefineFormInstance& inst = gVtFrmmaInst.at(static_cast<std::size_t>(n));
  const int width = frmma_bs_FieldWidth(n);
  const std::string block = platform::Trim(inst.build_block);
  const bool key =
      IsKeyPart(gVtDictValues.key_part_1) && platform::Trim(table) == platform::Trim(inst.table_name);
  if (block == "M_TAB" || block == "M_CHA" || block == "M_KEY") {
    if (platform::Trim(gVtFldPan.pc_visible) != "1") {
      frmma_bs_NextInputOrder(key ? "KEY" : "FLD");
      Place(999999, 9999);
    } else if (key) {
      frmma_bs_PlaceKeyField(width);
    } else {
      frmma_bs_PlaceAttributeField(width);
    }
  } else if (block == "S_TAB") {
    Place(0, gVtLayoutCursor.stab_col++);
    gVtFldPan.input_order = 0;
  } else {
    forms::MsgBox("This is not a known building block!\nThe calculation of field positions can not be done.",
                  forms::vbOKOnly | forms::vbQuestion, design::gVsAppTitle);
  }
}

void frmma_bs_PlaceKeyField(int width) {
  LayoutCursor& c = gVtLayoutCursor;
  if (lo::MainTextFactor != 0) {
    if (c.key_col + width >= lo::MainFormWidth && c.key_col != lo::MainFldPosRow) {
      frmma_bs_PlaceOverflowField("KEY");
    } else {
      Place(c.key_row, c.key_col);
      c.key_col = static_cast<std::int16_t>(std::min<std::int32_t>(c.key_col + width + lo::MainFldDist, 32767));
    }
  } else if (c.key_col == lo::MainFldPosRow) {
    Place(c.key_row, lo::MainFldPosRow);
    c.key_col = kRightColumn;
  } else if (c.key_col == kRightColumn) {
    Place(c.key_row, kRightColumn);
    c.key_col = lo::MainFormWidth;
  } else {
    frmma_bs_PlaceOverflowField("KEY");
  }
  gVtFldPan.input_order = c.order[0]++;
}

void frmma_bs_PlaceAttributeField(int width) {
  LayoutCursor& c = gVtLayoutCursor;
  // A visible field on a panel of no known name flows on extended form 7;
  // only the input order of a hidden one reports the inconsistency.
  int panel = PanelNumber(gVtFldPan.panel_name);
  if (panel < 0) panel = 7;
  const bool main = panel == 0;
  const std::int32_t height = main ? lo::MainFormHeight : lo::ExtFormHeight;
  const std::int32_t form_width = main ? lo::MainFormWidth : lo::ExtFormWidth;
  const std::int32_t row_dist = main ? lo::MainRowDist : lo::ExtRowDist;
  const std::int32_t first_row = main ? lo::MainNonKeyRow : lo::ExtNonKeyRow;
  const std::int32_t fld_height = main ? lo::MainFldHeight : lo::ExtFldHeight;
  const std::int32_t fld_dist = main ? lo::MainFldDist : lo::ExtFldDist;
  const std::int32_t start = main ? lo::MainFldPosRow : lo::ExtFldPosRow;
  const std::int32_t text_factor = main ? lo::MainTextFactor : lo::ExtTextFactor;
  std::int32_t& y = main ? c.main_row : c.ext_row[static_cast<std::size_t>(panel)];
  std::int32_t& x = main ? c.main_col : c.ext_col[static_cast<std::size_t>(panel)];
  const std::string kind = main ? "FLD" : "EXT" + std::to_string(panel);
  if (text_factor != 0) {
    bool placed = true;
    if (x + width >= form_width) {
      if (x == start) {
      } else if (y + row_dist + fld_height < height) {
        y += row_dist;
        x = start;
      } else {
        placed = false;
      }
    }
    if (placed) {
      Place(y, x);
      x += width + fld_dist;
    } else {
      // The column stays after the last placed field: a later, narrower
      // field may still fit into the last row without covering it.
      frmma_bs_PlaceOverflowField(kind);
    }
  } else if (x == start) {
    if (y + fld_height >= height) {
      y = first_row;
      x = kRightColumn;
    }
    Place(y, x);
    y += row_dist;
  } else if (x == kRightColumn && y + fld_height < height) {
    Place(y, x);
    y += row_dist;
  } else {
    frmma_bs_PlaceOverflowField(kind);
  }
  gVtFldPan.input_order = c.order[static_cast<std::size_t>(main ? 1 : 1 + panel)]++;
}

void frmma_bs_PlaceOverflowField(const std::string& kind) {
  const int g = OverflowGroup(kind);
  if (g < 0) return;
  LayoutCursor& c = gVtLayoutCursor;
  const auto i = static_cast<std::size_t>(g);
  Place(100000 + c.overflow[i]++, c.toggle[i] ? 200 : 0);
  c.toggle[i] = c.toggle[i] ? 0 : 1;
}

void frmma_bs_NextInputOrder(const std::string& kind) {
  const int panel = PanelNumber(gVtFldPan.panel_name);
  if (panel < 0) {
    UnknownPanel();
    return;
  }
  LayoutCursor& c = gVtLayoutCursor;
  const std::size_t counter = panel == 0 ? (kind == "KEY" ? 0 : 1) : static_cast<std::size_t>(1 + panel);
  gVtFldPan.input_order = c.order[counter]++;
}

}  // namespace connections
