// The Define Form window (frmma_bB): which dictionary columns a design
// module's generated form carries, in which order, saved with their field
// positions; and its Related Tables window (frmrt_bB).
#include <algorithm>
#include <cmath>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/project_files/generation_request.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"

namespace connections {

namespace forms = platform::forms;
using appservices::bldrGridIsEmpty;
using appservices::kIoNotFound;
using appservices::kIoSuccess;

bool gVbAttrLayoutChanged = false;
std::string gVsAttrFieldType;

namespace {

// The available columns less the included ones, as the grid shows them.
design::ResultArray g_avail_result;

std::vector<std::unique_ptr<DefineForm>>& Windows() {
  static std::vector<std::unique_ptr<DefineForm>> windows;
  return windows;
}
std::unique_ptr<appservices::RelatedTablesForm>& RelatedWindow() {
  static std::unique_ptr<appservices::RelatedTablesForm> window;
  return window;
}

void Box(const std::string& text, int buttons = forms::vbOKOnly | forms::vbExclamation) {
  forms::MsgBox(text, buttons, design::gVsAppTitle);
}
void Refuse(const std::string& text) {
  forms::Beep();
  Box(text);
}

bool Failed() { return design::gVsIoStatus == "UNEXP_ERROR" || design::gVsIoStatus == appservices::kIoOdbcError; }

bool IsKeyPart(const std::string& key_part) {
  const std::string k = platform::Trim(key_part);
  return !k.empty() && k != "0";
}

template <typename T>
void SafeFocus(T& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

bool Blank(const TextList& list) {
  return list.empty() || (list.size() == 1 && platform::Trim(list[0]).empty());
}

// Adds a table to the list unless it holds it; a blank list takes it as
// its first element.
void AddTable(TextList& list, const std::string& table) {
  if (platform::Trim(table).empty()) return;
  if (Blank(list)) {
    list.assign(1, table);
    return;
  }
  for (const std::string& t : list)
    if (platform::Trim(t) == platform::Trim(table)) return;
  list.push_back(table);
}

// The grid's data rows, or none for an empty grid.
void FillGridRows(forms::Grid& grid, const std::vector<std::vector<std::string>>& rows) {
  appservices::glo_clearControl(grid);
  if (rows.empty()) return;
  grid.SetRows(static_cast<int>(rows.size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t c = 0; c < rows[i].size() && static_cast<int>(c) < grid.Cols(); ++c)
      grid.SetTextMatrix(static_cast<int>(i) + 1, static_cast<int>(c), rows[i][c]);
}

// The tables of the base table and the local work table join the list.
void AddBaseTables(const DefineFormInstance& inst) {
  AddTable(gVsFormTables, inst.table_name);
  AddTable(gVsFormTables, inst.local_table);
}

void ReadAvailable(int slot) {
  gVsAvailCols.Reset(0, 0);
  for (const std::string& table : gVsFormTables)
    if (!platform::Trim(table).empty()) frmma_bs_CallGetAvailable(slot, table);
}

void BuildAvailResult() {
  static const char* const kNames[] = {"TABLE_NAME", "COLUMN_NAME", "KEY_PART_1",
                                       "DATA_TYPE",  "CHAR_INPUT",  "COMMENT_TEXT"};
  g_avail_result.Reset(6, 0);
  for (int c = 1; c <= 6; ++c) g_avail_result.Set(c, 0, kNames[c - 1]);
  appservices::bldrArrRowsDiff(gVsAvailCols, gVsInclCols, g_avail_result, 2);
}

void ClearToFirstRow(forms::Grid& grid) {
  appservices::glo_clearControl(grid);
  grid.SetSelStartRow(1);
  grid.SetSelEndRow(1);
  grid.SetSelStartCol(0);
  grid.SetSelEndCol(0);
}

}  // namespace

// ---- the window ----------------------------------------------------------------------

DefineForm::DefineForm(int slot) : MaintenanceForm("frmma_bB", "Define Form", slot + 1), slot_(slot) {
  appservices::LayOutTwoLists(*this);
  const int letter = appservices::LetterWidth(*this);
  appservices::SetUpGrid(grd_avail, {{"Table Name", 13}, {"Column Name", 16}, {"Key", 4}, {"Data Type", 7},
                                     {"Length", 5}, {"Comment", 25}}, letter);
  appservices::SetUpGrid(grd_incl, {{"Table Name", 13}, {"Column Name", 16}, {"Col Type", 6}, {"Data Type", 7},
                                    {"Length", 5}, {"Comment", 25}}, letter);
  for (forms::Grid* g : {&grd_avail, &grd_incl})
    for (int c = 2; c <= 4; ++c) g->SetColAlignment(c, 2);
  ComMove1.Caption = ">";
  ComMoveAll1.Caption = ">>";
  ComMove2.Caption = "<";
  ComMoveAll2.Caption = "<<";
  ComUp.Caption = "Up";
  ComDown.Caption = "Dn";
  // The row of buttons between the lists starts right of the included
  // list's label.
  int left = 2250;
  for (forms::CommandButton* b : {&ComMove1, &ComMoveAll1, &ComMove2, &ComMoveAll2, &ComUp, &ComDown}) {
    b->Move(left, 2310, 495, 330);
    left += 520;
  }
  ComAttr.Caption = "&Attributes...";
  ComAttr.Move(5450, 2310, 1400, 330);
  ComRelTables.Caption = "Related &Tables...";
  ComRelTables.Move(6950, 2310, 1500, 330);
  pan_comm_1.Move(0, 4700, 9500, 465);
  pan_comm_2.Move(0, 4700, 9500, 465);
  ComGen.Caption = "&Generate";
  ComGen.SetContainer(&pan_comm_1);
  ComGen.Move(90, 45, 1140, 375);
  com_save.Caption = "Save";
  com_close.Caption = "&Close";
  ComGen_alt.Caption = "&Generate";
  left = 90;
  for (forms::CommandButton* b : {&ComGen_alt, &com_save, &com_close}) {
    b->SetContainer(&pan_comm_2);
    b->Move(left, 45, 1140, 375);
    left += 1215;
  }
  com_default.Caption = "DEF";
  com_default.Default = true;
  com_escape.Caption = "ESC";
  com_escape.Cancel = true;
  com_show_calling_form.Caption = "CF";
  picture_hide_buttons.Move(9600, 0, 600, 1200);
  for (forms::CommandButton* b : {&com_default, &com_escape, &com_show_calling_form}) {
    b->SetContainer(&picture_hide_buttons);
    b->TabStop = false;
  }
  // The field help of the focused list, an image at the end of the row of
  // buttons between the lists.
  com_help.Caption.clear();
  com_help.Picture = forms::LoadPicture("help");
  com_help.TabStop = false;
  com_help.Move(8520, 2310, 375, 330);
  // The numbered buttons, which this window does not use, in columns right
  // of the visible area.
  for (int i = 1; i <= 8; ++i) {
    Numbered("com_ext_", i).Move(10300, (i - 1) * 420, 375, 375);
    Numbered("com_func_", i).Move(10720, (i - 1) * 420, 375, 375);
  }

  appservices::WireMoves(*this);
  ComUp.Click += [this] { MoveUpDown(true); };
  ComDown.Click += [this] { MoveUpDown(false); };
  ComAttr.Click += [this] { Attributes(); };
  ComRelTables.Click += [this] { RelatedTables(); };
  com_save.Click += [this] { Save(); };
  com_default.Click += [this] { Save(); };
  ComGen.Click += [this] { Generate(); };
  ComGen_alt.Click += [this] { Generate(); };
  com_close.MouseDown += [](int, int, forms::Twips, forms::Twips) {
    appservices::gVsFindOk = "N";
    appservices::gVsSkipFieldCheck = "Y";
  };
  com_escape.Click += [this] { CloseClicked(); };
  com_show_calling_form.Click += [this] {
    try {
      ZOrder();
    } catch (const forms::RuntimeError&) {
    }
  };
  // One press shows the help once: the button's Click alone carries it.
  com_help.Click += [] { appservices::WOLK_ShowFieldHelp(); };
  KeyDown += [](int& key, int) {
    if (key == forms::vbKeyF1) {
      appservices::glo_showHelpTopic("def_frm");
    }
  };
  appservices::WireGridHelp(grd_avail,
                            {"frmma_bf_grd_avail", "Available Columns to use in a Form.", "Click a row to select a record.",
                             "Doubleclick to move the column to the included list.", "List of Available Columns",
                             " Available columns. Must be moved to included list to be part of gen."},
                            [this] { EnableMainMenu(); });
  appservices::WireGridHelp(grd_incl,
                            {"frmma_bf_grd_incl", "Included Columns to be used in a Form.", "Click a row to select a record.",
                             "Doubleclick to move the column to the available list.", "List of Included Columns",
                             " Columns included in code generation"},
                            [this] { EnableMainMenu(); });
  appservices::WireStatusHints({{&com_save, " Save changes in database"},
                                {&ComGen, " Generate form and code for current design module"},
                                {&ComGen_alt, " Generate form and code for current design module"},
                                {&ComAttr, " Define attributes for the selected row"},
                                {&ComRelTables, " Select related tables to extend available columns"},
                                {&ComMove1, " Move selected available columns to included list"},
                                {&ComMoveAll1, " Move all available columns to included list"},
                                {&ComMove2, " Move selected included columns to available list"},
                                {&ComMoveAll2, " Move all included columns to available list"}});
  for (forms::CommandButton* b : {&ComUp, &ComDown}) {
    const std::string way = b == &ComUp ? "upwards" : "downwards";
    b->MouseMove += [way](int, int, forms::Twips, forms::Twips) {
      const std::string block = appservices::gVsCurrBuildBlock;
      appservices::ShowStatusHint(block == "M_TAB"   ? " Move selected columns " + way + ". Affects tab order in generated form"
                                  : block == "S_TAB" ? " Move selected columns " + way + ". Affects column order in gen. grid"
                                                     : "");
    };
  }
  MouseMove += [](int, int, forms::Twips, forms::Twips) {
    appservices::ShowStatusHint(" Select columns to be generated into the form");
  };
  t_com_surrounding.MouseMove += [this](int, int, forms::Twips, forms::Twips) {
    if (design::StatusBarInfo() != Inst().status_text) design::SetStatusBarInfo(Inst().status_text);
  };
  auto right_press = [this](int button, int, forms::Twips, forms::Twips) {
    if (button == forms::vbRightButton) ShowPopupMenu();
  };
  MouseDown += right_press;
  grd_avail.MouseDown += right_press;
  grd_incl.MouseDown += right_press;
  Activate += [this] {
    appservices::ActivateChooser();
    if (appservices::gVsMdiMenus == "Y") {
      for (const char* n : {"file_com_save", "file_com_close", "help_com_help"}) appservices::EnableMainItem(n, true);
      for (const char* n :
           {"edit_com_attributes", "file_com_next_page", "file_com_first_page", "edit_com_new_record"})
        appservices::EnableMainItem(n, false);
      appservices::EnableCloseAndHelpImages();
    }
    EnableMainMenu();
    appservices::gVsCurrBuildBlock = Inst().build_block;
    appservices::gVsCurrModule = Inst().module_name;
    appservices::WOLK_SetToolbarImages();
    if (WindowState() == forms::vbMinimized) return;
    if (!design::StatusBarInfo().empty()) {
      appservices::WOLK_ResetStatusBar("ALL");
      design::SetStatusBarInfo(Inst().status_text);
    }
  };
  Resize += [this] { Inst().minimised = WindowState() == forms::vbMinimized ? -1 : 0; };
  QueryUnload += [this](bool& cancel, int mode) {
    appservices::AskBeforeClosing(*this, Inst().changed != 0, cancel, mode,
                                  appservices::RefusedCloseFocus::kBackToField);
  };
  UnloadEvent += [this](bool& cancel) {
    if (cancel) return;
    Inst().in_use = 0;
    appservices::UnloadChooser();
    // After the form of a new select-table module come its criteria.
    if (Inst().caller_name == "NEW_STAB_MODULE")
      module_parts::selma_ms_OpenForm("NEW_STAB_MODULE", 0, "WOLK_TOP_MENU", appservices::gVoMdiFrame);
  };
}

void DefineForm::CloseClicked() {
  appservices::gVsFindOk = "N";
  appservices::gVsCloseClicked = "Y";
  Unload();
}

void DefineForm::EnableMainMenu() {
  if (appservices::gVsMdiMenus != "Y") return;
  appservices::EnableMainItem("file_com_save", com_save.Enabled());
  appservices::EnableMainItem("file_com_next_page", false);
  appservices::EnableMainItem("edit_com_attributes", false);
}

void DefineForm::ShowPopupMenu() {
  appservices::WOLK_DisablePopupMenus();
  forms::MdiForm* frame = appservices::gVoMdiFrame;
  if (!frame) return;
  auto item = [frame](const char* name) { return dynamic_cast<forms::MenuItem*>(frame->Find(name)); };
  for (const char* hidden : {"btab_popup_ComFindSendCols", "btab_popup_ComFindRecCols"})
    if (auto* m = item(hidden)) m->SetVisible(false);
  for (const char* shown : {"btab_popup_ComGen", "btab_popup_ComRelTables", "btab_popup_ComAttr"})
    if (auto* m = item(shown)) m->SetVisible(true);
  for (const char* on : {"btab_popup_com_close", "btab_popup_com_help"})
    if (auto* m = item(on)) m->SetEnabled(true);
  const std::pair<const char*, forms::CommandButton*> mirrored[] = {{"btab_popup_ComAttr", &ComAttr},
                                                                    {"btab_popup_ComRelTables", &ComRelTables},
                                                                    {"btab_popup_ComGen", &ComGen},
                                                                    {"btab_popup_com_save", &com_save}};
  for (auto [name, button] : mirrored)
    if (auto* m = item(name)) m->SetEnabled(button->Enabled());
  appservices::gVoPopupForm = this;
  if (auto* menu = item("btab_popup_menu")) frame->PopupMenu(*menu, forms::vbPopupMenuRightButton);
}

void DefineForm::ShowCounts() {
  appservices::bldrShowGridRowCount(grd_avail, PanelTextAvail);
  appservices::bldrShowGridRowCount(grd_incl, PanelTextIncl);
}

void DefineForm::LoadLists() {
  com_save.SetEnabled(true);
  appservices::EnableMainItem("file_com_save", true);
  ComGen.SetEnabled(true);
  forms::Screen().SetMousePointer(forms::vbHourglass);
  DefineFormInstance& inst = Inst();
  inst.module_name = appservices::gVsCurrModule;
  inst.table_name.clear();
  inst.local_table.clear();
  frmma_bs_CallReadGeneral(slot_);
  frmma_bs_CallReadRelations(slot_);
  // The stored form fields and their tables.
  gVsFormTables.assign(1, " ");
  bool no_fields = false;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  TextList tables;
  const int rc = appservices::CallDataProcedure("frmma_bd_get_page", [&] { return frmma_bd_get_page(slot_, 5000, tables); });
  if (rc == 0) {
    if (design::gVsIoStatus == kIoNotFound) {
      no_fields = true;
      ClearToFirstRow(grd_avail);
    } else {
      if (design::gVsIoStatus != kIoSuccess) Refuse("Unexpected error: " + design::gVsIoStatus);
      for (const std::string& t : tables) AddTable(gVsFormTables, t);
    }
  }
  AddBaseTables(inst);
  ReadAvailable(slot_);
  if (gVsAvailCols.UpperRow() >= 1) {
    BuildAvailResult();
    FillAvailableGrid();
    FillIncludedGrid();
  } else {
    ClearToFirstRow(grd_avail);
  }
  grd_incl.SetRow(1);
  grd_incl.SetCol(0);
  ComUp.SetEnabled(!bldrGridIsEmpty(grd_incl));
  ComDown.SetEnabled(!bldrGridIsEmpty(grd_incl));
  if (no_fields) ComGen.SetEnabled(false);
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DefineForm::FillAvailableGrid() {
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= g_avail_result.UpperRow(); ++i) {
    std::vector<std::string> row;
    for (int c = 1; c <= 6; ++c) row.push_back(g_avail_result.Str(c, i));
    const std::string key = platform::Trim(row[2]);
    row[2] = key.empty() || key == "0" ? " " : "K" + key;
    rows.push_back(std::move(row));
  }
  FillGridRows(grd_avail, rows);
}

void DefineForm::FillIncludedGrid() {
  DefineFormInstance& inst = Inst();
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= gVsInclCols.UpperRow() && gVsInclCols.Cols() >= 7; ++i) {
    const std::string table = gVsInclCols.Str(1, i), type = platform::Trim(gVsInclCols.Str(3, i));
    const std::string key = platform::Trim(gVsInclCols.Str(7, i));
    std::string shown = type;
    if (type == "K" && !IsKeyPart(key)) {
      shown = " ";
      inst.changed = -1;
    } else if (type != "K" && IsKeyPart(key) && platform::Trim(table) == platform::Trim(inst.table_name)) {
      shown = "K" + key;
      inst.changed = -1;
    } else if (type == "K") {
      shown = "K" + key;
    } else if (type == "V") {
      shown = "D";
    }
    rows.push_back({table, gVsInclCols.Str(2, i), shown, gVsInclCols.Str(4, i), gVsInclCols.Str(5, i),
                    gVsInclCols.Str(6, i)});
  }
  FillGridRows(grd_incl, rows);
  if (!rows.empty()) appservices::glo_selGridRow(grd_incl);
}

void DefineForm::ReloadAvailable() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  DefineFormInstance& inst = Inst();
  gVsFormTables.assign(1, " ");
  if (!bldrGridIsEmpty(grd_incl)) appservices::bldrGridColDistinct2Arr(grd_incl, gVsFormTables, 0);
  AddBaseTables(inst);
  for (const std::string& t : gVsChosenTableList) AddTable(gVsFormTables, t);
  // The included list is the grid's: reading columns must not change it.
  const int changed = inst.changed;
  ReadAvailable(slot_);
  inst.changed = changed;
  if (gVsAvailCols.UpperRow() >= 1) {
    gVsInclCols.Reset(0, 0);
    if (!bldrGridIsEmpty(grd_incl)) appservices::bldrGridRows2Arr(grd_incl, gVsInclCols, 2);
    BuildAvailResult();
    FillAvailableGrid();
  } else {
    ClearToFirstRow(grd_avail);
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
}

bool DefineForm::ChkRemoveColumns(int first, int last, bool move_all, appservices::GridRows& kept) {
  DefineFormInstance& inst = Inst();
  std::vector<int> noted;
  for (int row = first; row <= last; ++row) {
    const std::string table = grd_incl.TextMatrix(row, 0), column = grd_incl.TextMatrix(row, 1);
    const std::string type = platform::Trim(grd_incl.TextMatrix(row, 2));
    std::string reason;
    if (platform::Trim(inst.build_block) == "M_TAB" && type.size() == 2 && type[0] == 'K' &&
        std::isdigit(static_cast<unsigned char>(type[1])) && platform::Trim(table) == platform::Trim(inst.table_name)) {
      reason = "The column is a key column for the actual base table " + table + ".";
    } else {
      std::string module;
      int code = 0;
      if (frmma_bo_ChkColumn(table, column, module, code) != 0) {
        Box("Call to frmma_bo_ChkColumn failed\r\n" + appservices::WOLK_SrvErrorText());
        return false;
      }
      if (code == 1)
        reason = "The column is in use in the Connections part of the Design as Delivering Data to module " + module + ".";
      else if (code == 4)
        reason = "The column is in use in the Connections part of the Design as Returning Data to module " + module + ".";
    }
    if (reason.empty()) continue;
    const std::string text = "Can not remove column " + column + ".\n" + reason;
    if (first == last || !move_all) {
      Box(text);
      return false;
    }
    if (forms::MsgBox(text + "\n\nDo You want to move the rest of the columns?", forms::vbYesNo | forms::vbExclamation,
                      design::gVsAppTitle) != forms::vbYes)
      return false;
    Refresh();
    kept.push_back(appservices::RowCells(grd_incl, row));
    noted.push_back(row);
  }
  if (static_cast<int>(noted.size()) == last - first + 1) return false;
  for (auto it = noted.rbegin(); it != noted.rend(); ++it) appservices::bldrDelGridRows(grd_incl, *it, *it);
  return true;
}

void DefineForm::MoveRows(bool included_out, bool all) {
  forms::Grid& source = included_out ? grd_incl : grd_avail;
  forms::Grid& target = included_out ? grd_avail : grd_incl;
  if (bldrGridIsEmpty(source)) return;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  int first = all ? 1 : source.SelStartRow(), last = all ? source.Rows() - 1 : source.SelEndRow();
  if (first > last) std::swap(first, last);
  if (first < 1) first = 1;
  appservices::GridRows kept;
  if (included_out && !ChkRemoveColumns(first, last, all, kept)) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    return;
  }
  if (all) last = source.Rows() - 1;
  const int before = bldrGridIsEmpty(target) ? 0 : target.Rows() - 1;
  appservices::bldrAppendGridRows(source, target, first, last);
  appservices::bldrDelGridRows(source, last, first);
  if (!all) appservices::bldrSetGridTopRow(source, first);
  if (included_out) {
    // A column back in the available list shows its key, nothing else.
    for (int row = before + 1; row < grd_avail.Rows(); ++row)
      if (grd_avail.TextMatrix(row, 2).rfind('K', 0) != 0) grd_avail.SetTextMatrix(row, 2, " ");
    if (all) appservices::PutBack(grd_incl, kept);
    Inst().columns_removed = -1;
  }
  ShowCounts();
  grd_incl.SetRow(1);
  grd_incl.SetCol(0);
  const bool rows = !bldrGridIsEmpty(grd_incl);
  ComUp.SetEnabled(rows);
  ComDown.SetEnabled(rows);
  com_save.SetEnabled(true);
  appservices::EnableSaveImages(true);
  Inst().changed = -1;
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DefineForm::MoveUpDown(bool up) {
  if (bldrGridIsEmpty(grd_incl)) return;
  if (up)
    appservices::bldrMoveGridRowsUp(grd_incl, 9);
  else
    appservices::bldrMoveGridRowsDown(grd_incl, 9);
  grd_incl.SetRow(1);
  grd_incl.SetCol(0);
  if (grd_incl.Rows() > 2 || !grd_incl.TextMatrix(1, 0).empty()) {
    com_save.SetEnabled(true);
    appservices::EnableSaveImages(true);
  }
  Inst().changed = -1;
}

std::string HandbookHeadOf(const std::string& screen_label) {
  return std::string(platform::Utf8Prefix(screen_label, 15));
}

void DefineForm::PrepareFieldRecord(const std::string& mode, const std::string& table, const std::string& column) {
  const DefineFormInstance& inst = Inst();
  FieldPanelRecord& f = gVtFldPan;
  const ColumnDictValues& d = gVtDictValues;
  const bool base = platform::Trim(table) == platform::Trim(inst.table_name);
  const bool key = base && IsKeyPart(d.key_part_1);
  f.module_name = inst.module_name;
  f.table_name = table;
  f.column_name = column;
  if (mode == "INSERT") {
    f.panel_name = "WOLK_PC_DBOX_BP";
    SetNewFieldDefaults(f);
    f.field_type = base ? (key ? "K" : "I") : (platform::Trim(table).empty() ? "C" : "V");
    f.prog_func.fill("N");
    f.char_input = WholeNumber(d.char_input);
    f.pc_visible = "1";
    f.latest_update = design::gVsDateLiteral;
  } else if (key) {
    f.field_type = "K";
  } else if (platform::Trim(f.field_type) == "K" && !IsKeyPart(d.key_part_1)) {
    f.field_type = "I";
  }
  f.decimals = WholeNumber(d.decimals);
  f.handbook_head = HandbookHeadOf(d.screen_label);
  f.screen_group = f.field_type == "K" && platform::Trim(inst.build_block) != "S_TAB" ? 1 : 2;
}

void DefineForm::SaveIncluded() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  DefineFormInstance& inst = Inst();
  auto stop = [] {
    appservices::ShowProgress(100);
    appservices::HideProgress();
    design::SetStatusBarInfo("");
    // Nothing of an unfinished save may reach a later commit.
    design::ODBC_rollback();
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  if (inst.columns_removed != 0 && !bldrGridIsEmpty(grd_avail)) {
    for (int row = 1; row < grd_avail.Rows(); ++row) {
      frmma_bs_CallDeleteFldpan(slot_, grd_avail.TextMatrix(row, 0), grd_avail.TextMatrix(row, 1));
      if (Failed()) {
        design::ODBC_rollback();
        forms::Screen().SetMousePointer(forms::vbDefault);
        return;
      }
    }
  }
  if (!bldrGridIsEmpty(grd_incl)) {
    design::SetStatusBarInfo("Updating included columns...");
    appservices::SetProgressTextColor(0);
    appservices::ShowProgress(0);
    const int step = 100 / (grd_incl.Rows() - 1);
    int progress = 0;
    frmma_bs_InitFieldPositions();
    for (int row = 1; row < grd_incl.Rows(); ++row) {
      const std::string table = grd_incl.TextMatrix(row, 0), column = grd_incl.TextMatrix(row, 1);
      frmma_bs_CallReadFldpan(slot_, table, column);
      const std::string stored = design::gVsIoStatus;
      if (Failed()) return stop();
      frmma_bs_CallReadFields(slot_, table, column);
      if (Failed()) return stop();
      frmma_bs_CalcFieldPosition(slot_, table);
      if (stored == kIoNotFound) {
        PrepareFieldRecord("INSERT", table, column);
        frmma_bs_CallSaveFldpan("INSERT", slot_);
      } else if (stored == kIoSuccess) {
        PrepareFieldRecord("UPDATE", table, column);
        frmma_bs_CallSaveFldpan("UPDATE", slot_);
      } else {
        return stop();
      }
      if (Failed()) return stop();
      const std::string type = platform::Trim(gVtFldPan.field_type);
      if (type == "K")
        grd_incl.SetTextMatrix(row, 2, "K" + platform::Trim(gVtDictValues.key_part_1));
      else if (type == "I" || type == "C")
        grd_incl.SetTextMatrix(row, 2, type);
      else if (type == "V")
        grd_incl.SetTextMatrix(row, 2, "D");
      grd_incl.SetTextMatrix(row, 4, std::to_string(gVtFldPan.char_input));
      grd_incl.SetTextMatrix(row, 3, gVtDictValues.data_type);
      if (progress > 44) appservices::SetProgressTextColor(0xFFFFFF);
      progress += step;
      appservices::ShowProgress(progress);
    }
    appservices::ShowProgress(100);
    appservices::HideProgress();
    design::SetStatusBarInfo("");
    ComGen.SetEnabled(true);
    appservices::EnableMainItem("btab_popup_ComGen", true);
  }
  if (frmma_bd_Commit() != 0) Box("Call to frmma_bd_Commit failed\r\n" + appservices::WOLK_SrvErrorText());
  inst.columns_removed = 0;
  inst.changed = 0;
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DefineForm::Save() {
  SaveIncluded();
  com_save.SetEnabled(false);
  appservices::EnableSaveImages(false);
  com_close.SetEnabled(true);
  if (Inst().caller_name == "NEW_MTAB_MODULE") {
    ComGen.SetEnabled(true);
    ComGen_alt.SetEnabled(true);
  }
}

void DefineForm::Generate() {
  if (Inst().changed != 0) {
    if (forms::MsgBox("There have been changes to the 'included columns' list.\n\nDo You want to save Your changes "
                      "and proceed with code generation?",
                      forms::vbYesNo | forms::vbExclamation, design::gVsAppTitle) != forms::vbYes)
      return;
    Refresh();
    Save();
  }
  appservices::CallDataProcedure("frmma_bd_ReadFldpanAttr", [] { return frmma_bd_ReadFldpanAttr("MANY"); });
  if (design::gVsIoStatus != kIoSuccess) {
    Box("There are no included columns in the database.\nSave included columns before creating form and code.");
    return;
  }
  project_files::bldrRequestGeneration(this);
}

void DefineForm::RelatedTables() {
  appservices::gViOpenerIndx = slot_;
  appservices::gVsOpenerName = "frmma_bB";
  frmrt_bs_OpenForm("frmma_bB", slot_, Caption, this);
  if (appservices::gVsFindOk == "Y") {
    Refresh();
    TextList shown;
    if (!bldrGridIsEmpty(grd_avail)) appservices::bldrGridColDistinct2Arr(grd_avail, shown, 0);
    const DefineFormInstance& inst = Inst();
    bool dropped = false;
    for (const std::string& t : shown) {
      const std::string table = platform::Trim(t);
      if (table.empty() || table == platform::Trim(inst.table_name) || table == platform::Trim(inst.local_table))
        continue;
      dropped = dropped || std::none_of(gVsChosenTableList.begin(), gVsChosenTableList.end(),
                                        [&](const std::string& c) { return platform::Trim(c) == table; });
    }
    if (dropped) Save();
    ReloadAvailable();
    ShowCounts();
  }
  SetEnabled(true);
  SafeFocus(*this);
}

void DefineForm::Attributes() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  appservices::gViOpenerIndx = slot_;
  appservices::gVsOpenerName = "frmma_bB";
  auto take_row = [this] {
    const int row = grd_incl.SelStartRow() < 1 ? 1 : grd_incl.SelStartRow();
    grd_incl.SetRow(row);
    gVtFldPan.table_name = grd_incl.TextMatrix(row, 0);
    gVtFldPan.column_name = grd_incl.TextMatrix(row, 1);
    return row;
  };
  int row = take_row();
  auto read_stored = [] {
    return appservices::CallDataProcedure("frmma_bd_ReadFldpanAttr", [] { return frmma_bd_ReadFldpanAttr("ONE"); });
  };
  if (read_stored() != 0) {
    // A stored field that could not be read is not edited.
    forms::Screen().SetMousePointer(forms::vbDefault);
    return;
  }
  std::string question;
  const DefineFormInstance& inst = Inst();
  if (design::gVsIoStatus == kIoSuccess) {
    const std::string stored_type = platform::Trim(gVtFldPan.field_type);
    frmma_bs_CallReadFields(slot_, gVtFldPan.table_name, gVtFldPan.column_name);
    if (!Failed()) {
      const bool key = IsKeyPart(gVtDictValues.key_part_1);
      if (stored_type == "K" && !key)
        question = "The selected column has been changed from a key field to a non-key field.";
      else if (stored_type != "K" && key && platform::Trim(gVtFldPan.table_name) == platform::Trim(inst.table_name))
        question = "The selected column has been changed from a non-key field to a key field.";
    }
  } else {
    question = "The selected column does not exist in the database.";
  }
  if (!question.empty()) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    if (forms::MsgBox(question + "\n\nDo You want to save Your changes in 'Included Columns' list and proceed with "
                                 "Attributes?",
                      forms::vbYesNo | forms::vbExclamation, design::gVsAppTitle) != forms::vbYes)
      return;
    Refresh();
    Save();
    row = take_row();
    if (read_stored() != 0 || design::gVsIoStatus != kIoSuccess) {
      SetEnabled(true);
      SafeFocus(*this);
      return;
    }
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (platform::Trim(inst.build_block) != "S_TAB") {
    gVbAttrLayoutChanged = false;
    gVsAttrFieldType.clear();
    frmam_us_OpenForm("frmma_bB", slot_, Caption, this);
    if (gVbAttrLayoutChanged) {
      Refresh();
      Save();
    } else {
      if (gVsAttrFieldType == "I") grd_incl.SetTextMatrix(row, 2, "I");
      if (gVsAttrFieldType == "V") grd_incl.SetTextMatrix(row, 2, "D");
      frmma_bs_CallReadFields(slot_, grd_incl.TextMatrix(row, 0), grd_incl.TextMatrix(row, 1));
      if (!Failed()) {
        if (frmma_bd_Commit() != 0) Box("Call to frmma_bo_Commit failed\r\n" + appservices::WOLK_SrvErrorText());
        grd_incl.SetTextMatrix(row, 3, gVtDictValues.data_type);
        grd_incl.SetTextMatrix(row, 4, gVtDictValues.char_input);
      }
    }
  } else {
    frmas_us_OpenForm("frmma_bB", slot_, Caption, this);
  }
  SetEnabled(true);
  SafeFocus(*this);
}

// ---- the support module ------------------------------------------------------------------

void frmma_bs_DisableForm(const std::string& child, int /*child_n*/, const std::string& /*caller*/, int caller_n) {
  try {
    DefineForm& form = frmma_bB(caller_n);
    const DefineFormInstance& inst = form.Inst();
    if (child == "frmrt_bB") {
      gViFrmrtCaller = caller_n;
      TextList shown(1, " ");
      if (!bldrGridIsEmpty(form.grd_avail)) appservices::bldrGridColDistinct2Arr(form.grd_avail, shown, 0);
      if (!bldrGridIsEmpty(form.grd_incl)) appservices::bldrGridColDistinct2Arr(form.grd_incl, shown, 0);
      gVsFormTableList.assign(1, " ");
      appservices::bldrArrDiff(shown, TextList{inst.table_name, inst.local_table, " ", ""}, gVsFormTableList);
      gVsLockedTableList.assign(1, " ");
      if (!bldrGridIsEmpty(form.grd_incl)) appservices::bldrGridColDistinct2Arr(form.grd_incl, gVsLockedTableList, 0);
    } else if (child == "frmam_uB") {
      FieldAttributeState& a = gVtFieldAttr;
      a.module = appservices::gVsCurrModule;
      a.panel = gVtFldPan.panel_name;
      a.table = gVtFldPan.table_name;
      a.column = gVtFldPan.column_name;
      a.help_title = gVtFldPan.handbook_head;
      a.visibility = gVtFldPan.pc_visible;
      a.field_type = gVtFldPan.field_type;
      a.buttons = gVtFldPan.prog_func;
    } else if (child == "frmas_uB") {
      ColumnTitleState& t = gVtColumnTitle;
      t.module = appservices::gVsCurrModule;
      t.panel = gVtFldPan.panel_name;
      t.table = gVtFldPan.table_name;
      t.column = gVtFldPan.column_name;
      t.title = gVtFldPan.handbook_head;
    }
    form.SetEnabled(false);
  } catch (...) {
  }
}

void frmma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  auto& windows = Windows();
  const int slot = appservices::ChooserSlot(gVtFrmmaInst, windows);
  DefineFormInstance& inst = gVtFrmmaInst[static_cast<std::size_t>(slot)];
  inst.caller_name = caller_name;
  inst.caller_instance = caller_index;
  // The instance's module is the current one from the first activation on.
  inst.module_name = appservices::gVsCurrModule;
  inst.build_block = appservices::gVsCurrBuildBlock;
  auto& window = windows[static_cast<std::size_t>(slot)];
  if (window && window->Loaded()) window->Unload();
  window = std::make_unique<DefineForm>(slot);
  DefineForm& f = *window;
  f.Tag = std::to_string(slot);
  f.Show();
  const bool full = appservices::gVsCommandButtonsMtab == "Y";
  (full ? f.pan_comm_2 : f.pan_comm_1).ZOrder(forms::vbBringToFront);
  f.pan_comm_2.SetVisible(full);
  f.pan_comm_1.SetVisible(!full);
  for (forms::CommandButton* b : {&f.com_close, &f.com_save, &f.ComGen_alt}) b->TabStop = full;
  f.ComGen.TabStop = !full;
  f.ComGen_alt.SetEnabled(full);
  f.ComGen.SetEnabled(!full);
  f.SetClientSize(9500, 5165);
  appservices::LayRoundButtons(f, f.t_com_surrounding, {&f.pan_comm_1, &f.pan_comm_2}, 45);
  f.Icon = forms::LoadPicture("img_min_des");
  if (caller_caption != "WOLK_TOP_MENU" && !caller_caption.empty()) {
    f.Caption = caller_caption + ", (Define Form)";
    if (caller_form) f.Move(caller_form->Left + 240, caller_form->Top + 240);
  } else {
    f.Caption = "Define Form[ " + std::to_string(slot + 1) + "] [" + appservices::gVsCurrModule + "]";
    const auto d = static_cast<forms::Twips>(
        std::lround(static_cast<double>(f.Height - f.ScaleHeight()) - (f.Width - f.ScaleWidth()) / 2.0));
    f.Move(180 + slot * d, 300 + slot * d);
  }
  inst.columns_removed = 0;
  inst.changed = 0;
  f.LoadLists();
  f.ShowCounts();
  if (caller_name == "NEW_MTAB_MODULE" || caller_name == "NEW_STAB_MODULE") {
    f.com_close.SetEnabled(false);
    f.ComGen.SetEnabled(false);
    f.ComGen_alt.SetEnabled(false);
  }
  appservices::gVsOpeningForm = "N";
}

DefineForm& frmma_bB(int slot) { return *Windows().at(static_cast<std::size_t>(slot)); }

void ResetDefineForms() {
  RelatedWindow().reset();
  for (auto& w : Windows())
    if (w && w->Loaded()) w->Unload();
  Windows().clear();
  gVtFrmmaInst.clear();
}

// ---- the Related Tables window ----------------------------------------------------------

void frmrt_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& /*caption*/,
                       forms::Form* /*caller_form*/) {
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  appservices::RelatedTablesSetup setup;
  setup.form_name = "frmrt_bB";
  setup.chooser_title = "Define Form";
  setup.help_topic = "rel_tabs";
  setup.field_prefix = "frmrt_bf_";
  setup.refusal_icon = forms::vbExclamation;
  setup.picture_buttons = true;
  setup.help_on_press = false;
  setup.grid_panels = true;
  setup.related_call = "frmrt_bd_GetRelated";
  setup.incl_call = "frmrt_bd_SetInclTab";
  setup.get_related = [](design::ResultArray& related) { return frmrt_bd_GetRelated(0, 5000, related); };
  setup.set_incl = [](const TextList& tables, design::ResultArray& rows) { return frmrt_bd_SetInclTab(tables, rows); };
  setup.start_tables = &gVsFormTableList;
  setup.locked_tables = &gVsLockedTableList;
  setup.chosen_tables = &gVsChosenTableList;
  auto& window = RelatedWindow();
  window = std::make_unique<appservices::RelatedTablesForm>(std::move(setup));
  appservices::RelatedTablesForm& f = *window;
  f.Tag = "0";
  if (caller_name == "frmma_bB") frmma_bs_DisableForm("frmrt_bB", 0, caller_name, caller_index);
  f.LoadTables();
  f.ShowCounts();
  f.Refresh();
  f.Show(forms::vbModal);
}

appservices::RelatedTablesForm* frmrt_bB() { return RelatedWindow().get(); }

}  // namespace connections
