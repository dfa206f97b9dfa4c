#include "design/builder/views/view_columns.h"

#include <algorithm>
#include <cmath>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/session.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/views.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"

namespace views {

namespace forms = platform::forms;
using appservices::kIoNotFound;
using appservices::kIoSuccess;

std::string NoViewsMessage();

std::vector<ViewColumnsInstance> gVtVwcmaInst;
int gViVwcmaReferenced = 0;
ViewColumnRecord gVtViewColumn;
design::ResultArray gVsAvailCols, gVsInclCols, gVsAvailColRows;
TextList gVsColTables;
TextList gVsRelInclTables, gVsRelUsedTables, gVsRelChosenTables;
ViewColAttrState gVtViewColAttr;
RelatedTablesState gVtVwcrtInst;

namespace {

std::vector<std::unique_ptr<ViewColumnsForm>>& Windows() {
  static std::vector<std::unique_ptr<ViewColumnsForm>> windows;
  return windows;
}
std::unique_ptr<RelatedTablesForm>& RelatedWindow() {
  static std::unique_ptr<RelatedTablesForm> window;
  return window;
}
std::unique_ptr<ViewColAttrForm>& AttrWindow() {
  static std::unique_ptr<ViewColAttrForm> window;
  return window;
}

const char* const kColumnNames[] = {"TABLE_NAME", "COLUMN_NAME", "STORAGE_TYPE",
                                    "CHAR_STORED", "DOMAIN_NAME", "COMMENT_TEXT"};

void Box(const std::string& text, int buttons = forms::vbExclamation) {
  forms::MsgBox(text, buttons, design::gVsAppTitle);
}
void Refuse(const std::string& text) {
  forms::Beep();
  Box(text);
}

bool Failed() { return design::gVsIoStatus == "UNEXP_ERROR" || design::gVsIoStatus == appservices::kIoOdbcError; }

template <typename T>
void SafeFocus(T& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

using appservices::EnableSaveImages;
using appservices::PutBack;
using appservices::RowCells;
using appservices::SetUpGrid;
using appservices::WireMoves;

void EnableMain(const char* name, bool on) { appservices::EnableMainItem(name, on); }
void ShowStatusText(const std::string& text) { appservices::ShowStatusHint(text); }

}  // namespace

// ---- the View Columns window ---------------------------------------------------

ViewColumnsForm::ViewColumnsForm(int slot) : MaintenanceForm("vwcma_bB", "View Columns", slot + 1), slot_(slot) {
  appservices::LayOutTwoLists(*this);
  const std::vector<std::pair<const char*, int>> columns = {{"Table Name", 13}, {"Column Name", 16}, {"Store Type", 8},
                                                            {"Length", 5},      {"Domain Name", 15}, {"Comment", 25}};
  // Widths in widths of "A" as this window's font draws it.
  for (forms::Grid* g : {&grd_avail, &grd_incl}) {
    SetUpGrid(*g, columns, appservices::LetterWidth(*this));
    g->SetColAlignment(2, 2);
    g->SetColAlignment(3, 2);
  }
  // The two lists side by side, each with its caption and row count above
  // it and scrolled sideways to its further columns; the move buttons
  // between them, Attributes and Related Tables under the included list.
  LabelAvail.Move(90, 60, 2000, 225);
  PanelTextAvail.Move(4005, 60, 435, 285);
  LabelIncl.Move(5055, 60, 2000, 225);
  PanelTextIncl.Move(8970, 60, 435, 285);
  PanelGrdAvail.Move(90, 330, 4350, 3780);
  PanelGrdIncl.Move(5055, 330, 4350, 3780);
  for (forms::Grid* g : {&grd_avail, &grd_incl}) g->Move(45, 45, 4260, 3690);
  ComMove1.Caption = ">";
  ComMoveAll1.Caption = ">>";
  ComMove2.Caption = "<";
  ComMoveAll2.Caption = "<<";
  for (auto [b, top] : std::initializer_list<std::pair<forms::CommandButton*, int>>{
           {&ComMove1, 1200}, {&ComMoveAll1, 1590}, {&ComMove2, 2280}, {&ComMoveAll2, 2670}})
    b->Move(4500, top, 495, 330);
  ComAttr.Caption = "&Attributes...";
  ComAttr.Move(5055, 4200, 1500, 330);
  ComRelTables.Caption = "Related &Tables...";
  ComRelTables.Move(6615, 4200, 1800, 330);
  // The field help of the focused list, an image after Related Tables.
  com_help.Caption.clear();
  com_help.Picture = forms::LoadPicture("help");
  com_help.TabStop = false;
  com_help.Move(8490, 4200, 375, 330);
  pan_comm_1.Move(0, 4700, 9500, 465);
  pan_comm_2.Move(0, 4700, 9500, 465);
  com_helpF1.Caption = "He&lp";
  com_save.Caption = "Save";
  com_close.Caption = "&Close";
  int left = 90;
  for (forms::CommandButton* b : {&com_helpF1, &com_save, &com_close}) {
    b->SetContainer(&pan_comm_2);
    b->Move(left, 45, 1140, 375);
    left += 1215;
  }
  // Guide Me under the available list, in the row of Attributes, which
  // the window shows with or without its command buttons.
  com_guide.Caption = "Guide Me";
  com_guide.Move(3615, 4178, 825, 375);
  guide_line.SetContainer(&com_guide);
  guide_line.X1 = 60;
  guide_line.Y1 = 300;
  guide_line.X2 = 765;
  guide_line.Y2 = 300;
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
  // The window uses none of the numbered buttons of the maintenance frame.
  for (const char* prefix : {"com_ext_", "com_func_"})
    for (int i = 1; i <= 8; ++i) {
      Numbered(prefix, i).SetContainer(&picture_hide_buttons);
      Numbered(prefix, i).TabStop = false;
    }

  WireMoves(*this);
  ComAttr.Click += [this] { Attributes(); };
  ComRelTables.Click += [this] { RelatedTables(); };
  com_save.Click += [this] { Save(); };
  com_default.Click += [this] { Save(); };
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
  com_help.Click += [] { appservices::WOLK_ShowFieldHelp(); };
  com_help.MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  com_helpF1.MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  com_helpF1.Click += [] {
    appservices::gVsSkipFieldCheck = "Y";
    appservices::SendHelpKey(appservices::gVoFocusField);
  };
  auto guide = [] {
    appservices::gVsSkipFieldCheck = "Y";
    if (appservices::gShowGuideModal) appservices::gShowGuideModal("VIEW_COL");
  };
  com_guide.MouseDown += [guide](int, int, forms::Twips, forms::Twips) { guide(); };
  KeyDown += [this, guide](int& key, int shift) {
    if (key == forms::vbKeyF1) {
      appservices::glo_showHelpTopic(forms::ActiveControl() == &com_helpF1 ? "vwcol_hlp" : "vwcol_hlpxxx");
      return;
    }
    forms::App().HelpFile.clear();
    if (key == 71 && (shift & forms::vbAltMask)) guide();
  };
  appservices::WireGridHelp(grd_avail,
                            {"vwcma_bf_grd_avail", "Available columns to use in a DB view.",
                             "Click a row to select a column.",
                             "Doubleclick to move the column to the included columns list.",
                             "List of Available Columns",
                             " Available columns. Must be moved to included list to be used in the View"},
                            [this] { SetMenuState(); });
  appservices::WireGridHelp(grd_incl,
                            {"vwcma_bf_grd_incl", "Included columns to be used in a DB view.",
                             "Click a row to select a column.",
                             "Doubleclick to move the column to the available columns list.",
                             "List of Included Columns", " Columns included in the current View"},
                            [this] { SetMenuState(); });
  appservices::WireStatusHints({{&ComAttr, " Define attributes for the selected row"},
                                {&ComMove1, " Move selected available columns to included list"},
                                {&ComMove2, " Move selected included columns to available list"},
                                {&ComMoveAll1, " Move all available columns to included list"},
                                {&ComMoveAll2, " Move all included columns to available list"},
                                {&ComRelTables, " Select related tables to extend available columns"},
                                {&com_save, " Save changes in database"}});
  MouseMove += [](int, int, forms::Twips, forms::Twips) {
    ShowStatusText(" Select columns to be used in the current View");
  };
  auto right_press = [this](int button, int, forms::Twips, forms::Twips) {
    if (button == forms::vbRightButton) ShowPopupMenu();
  };
  MouseDown += right_press;
  grd_avail.MouseDown += right_press;
  grd_incl.MouseDown += right_press;
  t_com_surrounding.MouseMove += [](int, int, forms::Twips, forms::Twips) {
    if (!design::StatusBarInfo().empty()) design::SetStatusBarInfo("");
  };
  LoadEvent += [] {
    if (design::gVsDdlViews == "N") Box(NoViewsMessage());
  };
  Activate += [this] {
    appservices::ActivateChooser();
    for (const char* n : {"file_com_save", "file_com_close", "help_com_help"}) EnableMain(n, true);
    for (const char* n : {"edit_com_attributes", "file_com_next_page", "file_com_first_page", "edit_com_new_record"})
      EnableMain(n, false);
    appservices::EnableCloseAndHelpImages();
    SetMenuState();
    appservices::gVsCurrView = Inst().view_name;
    appservices::WOLK_ShowCurrTable();
    if (WindowState() == forms::vbMinimized) return;
    if (!design::StatusBarInfo().empty()) {
      appservices::WOLK_ResetStatusBar("ALL");
      design::SetStatusBarInfo("");
    }
  };
  Resize += [this] {
    if (WindowState() == forms::vbMaximized) SetWindowState(forms::vbNormal);
  };
  QueryUnload += [this](bool& cancel, int mode) {
    appservices::AskBeforeClosing(*this, Inst().changed != 0, cancel, mode, appservices::RefusedCloseFocus::kStays);
  };
  UnloadEvent += [this](bool& cancel) {
    if (cancel) return;
    Inst().in_use = 0;
    appservices::UnloadChooser();
  };
}

void ViewColumnsForm::CloseClicked() {
  appservices::gVsFindOk = "N";
  Unload();
}

void ViewColumnsForm::ShowPopupMenu() {
  appservices::WOLK_DisablePopupMenus();
  forms::MdiForm* frame = appservices::gVoMdiFrame;
  if (!frame) return;
  auto item = [frame](const char* name) { return dynamic_cast<forms::MenuItem*>(frame->Find(name)); };
  for (const char* hidden : {"btab_popup_ComFindSendCols", "btab_popup_ComFindRecCols", "btab_popup_ComGen"})
    if (auto* m = item(hidden)) m->SetVisible(false);
  for (const char* shown : {"btab_popup_ComRelTables", "btab_popup_ComAttr"})
    if (auto* m = item(shown)) m->SetVisible(true);
  for (const char* on : {"btab_popup_com_close", "btab_popup_com_help"})
    if (auto* m = item(on)) m->SetEnabled(true);
  const std::pair<const char*, forms::CommandButton*> mirrored[] = {
      {"btab_popup_ComAttr", &ComAttr}, {"btab_popup_ComRelTables", &ComRelTables}, {"btab_popup_com_save", &com_save}};
  for (auto [name, button] : mirrored)
    if (auto* m = item(name)) m->SetEnabled(button->Enabled());
  appservices::gVoPopupForm = this;
  if (auto* menu = item("btab_popup_menu")) frame->PopupMenu(*menu, forms::vbPopupMenuRightButton);
}

void ViewColumnsForm::SetMenuState() {
  EnableMain("file_com_save", com_save.Enabled());
  EnableMain("file_com_next_page", false);
  EnableMain("edit_com_attributes", false);
}

void ViewColumnsForm::ShowCounts() {
  appservices::bldrShowGridRowCount(grd_avail, PanelTextAvail);
  appservices::bldrShowGridRowCount(grd_incl, PanelTextIncl);
  // Each list, narrower than its columns, shows its first ones: the table
  // and the column name.
  for (forms::Grid* g : {&grd_avail, &grd_incl}) g->SetCol(0);
}

void ViewColumnsForm::Status(const std::string& text) { design::SetStatusBarInfo(text); }

void ViewColumnsForm::Progress(int percent, bool visible) {
  if (visible) {
    appservices::ShowProgress(percent);
  } else {
    appservices::ShowProgress(100);
    appservices::HideProgress();
  }
}

bool ViewColumnsForm::ChkReferenced() {
  if (gViVwcmaReferenced != -1) return false;
  Refuse("View " + platform::Trim(Inst().view_name) +
         " is referenced by another View.\nNo modifications of this view is allowed.");
  return true;
}

void ViewColumnsForm::AddBaseTable() {
  const std::string& base = Inst().base_table;
  if (gVsColTables.empty() || (gVsColTables.size() == 1 && platform::Trim(gVsColTables[0]).empty())) {
    gVsColTables.assign(1, base);
  } else if (std::find(gVsColTables.begin(), gVsColTables.end(), base) == gVsColTables.end()) {
    gVsColTables.push_back(base);
  }
}

namespace {

// gVsAvailColRows: the available columns that are not included.
void BuildAvailRows() {
  gVsAvailColRows.Reset(6, 0);
  for (int c = 1; c <= 6; ++c) gVsAvailColRows.Set(c, 0, kColumnNames[c - 1]);
  appservices::bldrArrRowsDiff(gVsAvailCols, gVsInclCols, gVsAvailColRows, 2);
}

void FillGrid(forms::Grid& grid, const design::ResultArray& rows) {
  if (rows.UpperRow() < 1) return;
  for (int c = 0; c < 6; ++c) appservices::glo_arr2gridCol(design::ResultColArr(rows, kColumnNames[c]), grid, c);
}

void ReadAvailable(int slot) {
  gVsAvailCols.Reset(0, 0);
  for (const std::string& table : gVsColTables) {
    if (platform::Trim(table).empty()) continue;
    vwcma_bo_get_available(slot, table);
  }
}

}  // namespace

void ViewColumnsForm::FillAvailGrid() {
  appservices::bldrDelGridRows(grd_avail, grd_avail.Rows() - 1, 1);
  FillGrid(grd_avail, gVsAvailColRows);
  // The fill moves the current cell, and the selection with it, to the
  // first row; the list's selection event widens it to the whole row.
  grd_avail.SetSelStartRow(grd_avail.Row());
  grd_avail.SetSelEndRow(grd_avail.Row());
  appservices::WholeRows(grd_avail);
}

void ViewColumnsForm::FillInclGrid() {
  if (gVsInclCols.Cols() != 6) gVsInclCols.Reset(6, 0);
  for (int c = 1; c <= 6; ++c) gVsInclCols.Set(c, 0, kColumnNames[c - 1]);
  appservices::glo_clearControl(grd_incl);
  FillGrid(grd_incl, gVsInclCols);
  appservices::glo_selGridRow(grd_incl);
}

void ViewColumnsForm::LoadLists() {
  com_save.SetEnabled(true);
  EnableMain("file_com_save", true);
  forms::Screen().SetMousePointer(forms::vbHourglass);
  Inst().base_table.clear();
  gViVwcmaReferenced = 0;
  std::string message, status;
  design::ViewService(Inst().view_name, "R", message, status);
  if (status == "F") gViVwcmaReferenced = -1;
  if (status == "E") Box("Unexpected ODBC Error when calling stored procedure.");
  vwcma_bo_ReadViews(slot_);
  ComRelTables.SetEnabled(Inst().single_table != "Y");
  gVsColTables.assign(1, " ");
  vwcma_bo_get_page(*this, slot_);
  AddBaseTable();
  ReadAvailable(slot_);
  if (gVsAvailCols.UpperRow() >= 1) {
    BuildAvailRows();
    FillAvailGrid();
    FillInclGrid();
  } else {
    appservices::glo_clearControl(grd_avail);
    grd_avail.SetSelStartRow(1);
    grd_avail.SetSelStartCol(0);
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void ViewColumnsForm::RefreshAvailable() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  gVsColTables.assign(1, " ");
  if (!appservices::bldrGridIsEmpty(grd_incl)) appservices::bldrGridColDistinct2Arr(grd_incl, gVsColTables, 0);
  AddBaseTable();
  appservices::bldrArrUnion(gVsColTables, gVsRelChosenTables);
  ReadAvailable(slot_);
  if (gVsAvailCols.UpperRow() >= 1) {
    gVsInclCols.Reset(0, 0);
    appservices::bldrGridRows2Arr(grd_incl, gVsInclCols, 2);
    BuildAvailRows();
    FillAvailGrid();
  } else {
    appservices::glo_clearControl(grd_avail);
    grd_avail.SetSelStartRow(1);
    grd_avail.SetSelStartCol(0);
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
}

bool ViewColumnsForm::ChkKeyRows(int first, int last, bool move_all, std::vector<std::vector<std::string>>& kept) {
  std::vector<int> noted;
  const std::string base = Inst().base_table;
  for (int row = first; row <= last; ++row) {
    if (grd_incl.TextMatrix(row, 0) != base) continue;
    const std::string column = grd_incl.TextMatrix(row, 1);
    vwcma_bo_ChkKey(slot_, column);
    if (design::gVsIoStatus != kIoSuccess) continue;
    const std::string text = "Can not remove column " + column + ".\nThe column is a key column for the actual base table " +
                             base + ".";
    if (first == last || !move_all) {
      Box(text);
      return false;
    }
    if (forms::MsgBox(text + "\n\nDo You want to move the rest of the columns?", forms::vbYesNo | forms::vbExclamation,
                      design::gVsAppTitle) != forms::vbYes)
      return false;
    kept.push_back(RowCells(grd_incl, row));
    noted.push_back(row);
  }
  if (static_cast<int>(noted.size()) == last - first + 1) return false;
  for (auto it = noted.rbegin(); it != noted.rend(); ++it) appservices::bldrDelGridRows(grd_incl, *it, *it);
  return true;
}

void ViewColumnsForm::MoveRows(bool included_out, bool all) {
  forms::Grid& source = included_out ? grd_incl : grd_avail;
  forms::Grid& target = included_out ? grd_avail : grd_incl;
  if (appservices::bldrGridIsEmpty(source)) return;
  if (ChkReferenced()) return;
  int first = all ? 1 : source.SelStartRow(), last = all ? source.Rows() - 1 : source.SelEndRow();
  if (first > last) std::swap(first, last);
  std::vector<std::vector<std::string>> kept;
  // The rule takes the kept rows out first (a selection move keeps none).
  if (included_out && !ChkKeyRows(first, last, all, kept)) return;
  if (all) last = source.Rows() - 1;
  appservices::bldrAppendGridRows(source, target, first, last);
  appservices::bldrDelGridRows(source, last, first);
  if (!all) appservices::bldrSetGridTopRow(source, first);
  if (all && included_out) PutBack(grd_incl, kept);
  ShowCounts();
  com_save.SetEnabled(true);
  EnableSaveImages(true);
  Inst().changed = -1;
  if (included_out) Inst().removed = -1;
}

int ViewColumnsForm::SaveColumns() {
  int result = -1;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  ViewColumnsInstance& inst = Inst();
  auto stop = [&] {
    forms::Screen().SetMousePointer(forms::vbDefault);
    Progress(100, false);
    Status("");
    return 0;
  };
  if (!appservices::bldrGridIsEmpty(grd_avail) && inst.removed != 0) {
    for (int row = 1; row < grd_avail.Rows(); ++row) {
      vwcma_bo_DeleteViewCols(slot_, grd_avail.TextMatrix(row, 0), grd_avail.TextMatrix(row, 1));
      if (Failed()) {
        forms::Screen().SetMousePointer(forms::vbDefault);
        return 0;
      }
    }
  }
  if (!appservices::bldrGridIsEmpty(grd_incl)) {
    Status("Updating included columns...");
    appservices::SetProgressTextColor(0);
    Progress(0, true);
    const double step = 100.0 / (grd_incl.Rows() - 1);
    double total = 0;
    int shown = 0;
    for (int row = 1; row < grd_incl.Rows(); ++row) {
      const std::string table = grd_incl.TextMatrix(row, 0), column = grd_incl.TextMatrix(row, 1);
      vwcma_bo_ReadViewCols(slot_, table, column);
      gVtViewColumn.view_name = inst.view_name;
      gVtViewColumn.table_name = table;
      gVtViewColumn.column_name = column;
      std::string other_table, other_column;
      if (design::gVsIoStatus == kIoNotFound) {
        gVtViewColumn.view_col_name = column;
        vwcma_bo_SaveViewCols("INSERT", slot_, other_table, other_column);
      }
      if (!other_table.empty()) {
        Refuse("View Column Name " + platform::Trim(gVtViewColumn.view_col_name) +
               ".\n\nThe name is already used in this View by table " + platform::Trim(other_table) +
               " and column " + platform::Trim(other_column) + ".\nUse another Name.");
        SafeFocus(grd_incl);
        design::ODBC_rollback();
        return stop();
      }
      if (Failed()) return stop();
      // The text turns white over the flood once more than 44 percent shows.
      if (shown > 44) appservices::SetProgressTextColor(0xFFFFFF);
      total += step;
      shown = static_cast<int>(total);
      appservices::ShowProgress(shown);
    }
    Progress(100, false);
    Status("");
  }
  if (!Failed()) {
    Status("Updating View Metadata...");
    appservices::SetProgressTextColor(0);
    Progress(25, true);
    std::string message, status;
    design::ViewService(inst.view_name, "U", message, status);
    appservices::SetProgressTextColor(0xFFFFFF);
    appservices::ShowProgress(65);
    if (status == "Y" && !design::dict_calcStartPositions(platform::ToUpperAscii(inst.view_name))) {
      // The renumbering took the view's column changes back with it.
      status = "E";
      message = "Unexpected error in dict_calcStartPositions\r\n" + design::gVsOdbcErrorText;
    }
    Progress(100, false);
    Status("");
    if (status != "Y") {
      Refuse(message);
      design::gVsIoStatus = appservices::kIoOdbcError;
      design::ODBC_rollback();
      result = 0;
    } else {
      Status("Completed");
      if (vwcma_bo_Commit() != 0) {
        Box("Call to vwcma_bo_Commit failed\r\n" + appservices::WOLK_SrvErrorText());
        result = 0;
      }
      inst.removed = 0;
      inst.changed = 0;
    }
  } else {
    result = 0;
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
  return result;
}

void ViewColumnsForm::Save() {
  if (ChkReferenced()) return;
  if (SaveColumns() == -1) {
    com_save.SetEnabled(false);
    EnableSaveImages(false);
  }
}

void ViewColumnsForm::Attributes() {
  if (ChkReferenced()) return;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  const int row = grd_incl.SelStartRow() < 1 ? 1 : grd_incl.SelStartRow();
  const std::string table = grd_incl.TextMatrix(row, 0), column = grd_incl.TextMatrix(row, 1);
  gVtViewColumn.table_name = table;
  gVtViewColumn.column_name = column;
  if (vwcma_bd_GetViewColumn("ONE", slot_) != 0) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    Box("Call to vwcma_bd_GetViewColumn failed\r\n" + appservices::WOLK_SrvErrorText());
    return;
  }
  if (design::gVsIoStatus == kIoNotFound) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    if (forms::MsgBox("The selected column does not exist in the database.\n\nDo You want to save Your changes in "
                      "'Included Columns' list and proceed with Attributes?",
                      forms::vbYesNo | forms::vbExclamation, design::gVsAppTitle) != forms::vbYes)
      return;
    if (SaveColumns() != -1) {
      forms::Screen().SetMousePointer(forms::vbDefault);
      return;
    }
    com_save.SetEnabled(false);
    EnableSaveImages(false);
    // The save went through every included row; the window opens on the
    // row picked, as stored now.
    gVtViewColumn.table_name = table;
    gVtViewColumn.column_name = column;
    vwcma_bd_GetViewColumn("ONE", slot_);
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
  vwcat_us_OpenForm("vwcma_bB", slot_, Caption, this);
  SetEnabled(true);
  SafeFocus(*this);
}

void ViewColumnsForm::RelatedTables() {
  if (ChkReferenced()) return;
  vwcrt_bs_OpenForm("vwcma_bB", slot_, Caption, this);
  if (appservices::gVsFindOk == "Y") {
    RefreshAvailable();
    ShowCounts();
  }
  SetEnabled(true);
  SafeFocus(*this);
}

void vwcma_bs_DisableForm(const std::string& child, int /*child_n*/, const std::string& /*own*/, int own_n) {
  try {
    ViewColumnsForm& form = vwcma_bB(own_n);
    if (child == "vwcrt_bB") {
      gVtVwcrtInst.view_name = form.Inst().view_name;
      gVtVwcrtInst.base_table = form.Inst().base_table;
      TextList shown(1, " ");
      if (!appservices::bldrGridIsEmpty(form.grd_avail))
        appservices::bldrGridColDistinct2Arr(form.grd_avail, shown, 0);
      if (!appservices::bldrGridIsEmpty(form.grd_incl)) appservices::bldrGridColDistinct2Arr(form.grd_incl, shown, 0);
      gVsRelInclTables.assign(1, " ");
      appservices::bldrArrDiff(shown, TextList{form.Inst().base_table}, gVsRelInclTables);
      gVsRelUsedTables.assign(1, " ");
      if (!appservices::bldrGridIsEmpty(form.grd_incl))
        appservices::bldrGridColDistinct2Arr(form.grd_incl, gVsRelUsedTables, 0);
    } else if (child == "vwcat_uB") {
      gVtViewColAttr.ViewName = appservices::gVsCurrView;
      gVtViewColAttr.TableName = gVtViewColumn.table_name;
      gVtViewColAttr.ColumnName = gVtViewColumn.column_name;
      gVtViewColAttr.ViewColName = gVtViewColumn.view_col_name;
    }
    form.SetEnabled(false);
  } catch (...) {
  }
}

void vwcma_bs_OpenForm(const std::string& /*caller_name*/, int /*caller_index*/, const std::string& caller_caption,
                       forms::Form* caller_form) {
  auto& windows = Windows();
  const int slot = appservices::ChooserSlot(gVtVwcmaInst, windows);
  ViewColumnsInstance& inst = gVtVwcmaInst[static_cast<std::size_t>(slot)];
  // The view is the instance's before the window shows: its activation
  // makes the instance's view the current one.
  inst.view_name = appservices::gVsCurrView;
  auto& window = windows[static_cast<std::size_t>(slot)];
  if (!window) window = std::make_unique<ViewColumnsForm>(slot);
  ViewColumnsForm& f = *window;
  f.Tag = std::to_string(slot);
  f.Show();
  const bool full = appservices::gVsCommandButtonsMtab == "Y";
  (full ? f.pan_comm_2 : f.pan_comm_1).ZOrder(forms::vbBringToFront);
  f.pan_comm_2.SetVisible(full);
  f.pan_comm_1.SetVisible(!full);
  f.com_close.TabStop = full;
  f.com_save.TabStop = full;
  f.SetClientSize(9500, full ? 5165 : 4700);
  appservices::LayRoundButtons(f, f.t_com_surrounding,
                               {&f.ComAttr, &f.ComRelTables, &f.com_help, &f.pan_comm_1, &f.pan_comm_2, &f.com_guide}, 45);
  if (caller_caption != "WOLK_TOP_MENU" && !caller_caption.empty()) {
    f.Caption = caller_caption + ", (View Columns)";
    if (caller_form) f.Move(caller_form->Left + 240, caller_form->Top + 240);
  } else {
    f.Caption = "View Columns[" + std::to_string(slot + 1) + "] [" + appservices::gVsCurrView + "]";
    const auto d = static_cast<forms::Twips>(
        std::lround(static_cast<double>(f.Height - f.ScaleHeight()) - (f.Width - f.ScaleWidth()) / 2.0));
    f.Move(180 + slot * d, 300 + slot * d);
  }
  if (f.com_help.Caption == "FH") f.com_help.Caption.clear();
  f.Icon = forms::LoadPicture("img_min_dict");
  inst.removed = 0;
  inst.changed = 0;
  f.LoadLists();
  f.ShowCounts();
}

ViewColumnsForm& vwcma_bB(int slot) { return *Windows().at(static_cast<std::size_t>(slot)); }

void ResetViewColumns() {
  Windows().clear();
  gVtVwcmaInst.clear();
  RelatedWindow().reset();
  AttrWindow().reset();
}

// ---- the Related Tables window -------------------------------------------------

void vwcrt_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& /*caption*/,
                       forms::Form* /*caller_form*/) {
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  auto& window = RelatedWindow();
  appservices::RelatedTablesSetup setup;
  setup.form_name = "vwcrt_bB";
  setup.chooser_title = "View Columns";
  setup.help_topic = "vwcol_rel_hlp";
  setup.field_prefix = "vwcrt_bf_";
  setup.related_call = "vwcrt_bd_GetRelated";
  setup.incl_call = "vwcrt_bd_SetInclTab";
  // Any middleware word but "ODBC" makes both reads failed calls.
  setup.other_succeeds = false;
  setup.unexpected_error = "Unexpected error.";
  setup.get_related = [](design::ResultArray& related) { return vwcrt_bd_GetRelated(0, 5000, related); };
  setup.set_incl = [](const TextList& tables, design::ResultArray& rows) { return vwcrt_bd_SetInclTab(tables, rows); };
  setup.start_tables = &gVsRelInclTables;
  setup.locked_tables = &gVsRelUsedTables;
  setup.chosen_tables = &gVsRelChosenTables;
  window = std::make_unique<RelatedTablesForm>(std::move(setup));
  RelatedTablesForm& f = *window;
  f.Tag = "0";
  if (caller_name == "vwcma_bB") vwcma_bs_DisableForm("vwcrt_bB", 0, caller_name, caller_index);
  f.LoadTables();
  f.ShowCounts();
  f.Show(forms::vbModal);
}

RelatedTablesForm* vwcrt_bB() { return RelatedWindow().get(); }

// ---- the Attributes window ------------------------------------------------------

ViewColAttrForm::ViewColAttrForm() : Form("vwcat_uB") {
  Caption = "Attributes";
  KeyPreview = true;
  frmSelected.Caption = "Selected Row";
  frmSelected.Move(120, 60, 4500, 1000);
  panTableName.SetContainer(&frmSelected);
  panColumnName.SetContainer(&frmSelected);
  panTableName.Move(120, 240, 4200, 300);
  panColumnName.Move(120, 600, 4200, 300);
  txtTitle.Caption = "View Column Name:";
  txtTitle.Move(120, 1200, 2000, 240);
  panColTitle.Move(120, 1460, 2400, 360);
  txtViewColName.SetContainer(&panColTitle);
  txtViewColName.Move(30, 30, 2340, 300);
  txtViewColName.MaxLength = 15;
  comCancel.Caption = "&Cancel";
  comSave.Caption = "Save";
  com_helpF1.Caption = "He&lp";
  int left = 120;
  for (forms::CommandButton* b : {&comCancel, &comSave, &com_helpF1}) {
    b->Move(left, 2000, 1140, 375);
    left += 1215;
  }
  com_default.Caption = "DEF";
  com_default.Default = true;
  com_escape.Caption = "ESC";
  com_escape.Cancel = true;
  SetClientSize(4800, 2500);
  for (forms::CommandButton* b : {&com_default, &com_escape}) b->Move(5000, 0, 495, 375);
  txtViewColName.TabIndex = 0;
  comCancel.TabIndex = 1;
  comSave.TabIndex = 2;
  com_helpF1.TabIndex = 3;
  txtViewColName.Change += [this] {
    const int caret = txtViewColName.SelStart();
    const std::string u = platform::ToUpperText(txtViewColName.Text());
    if (u != txtViewColName.Text()) {
      txtViewColName.SetText(u);
      txtViewColName.SetSelStart(caret);
    }
  };
  txtViewColName.LostFocus += [this] {
    std::string flag;
    vwcat_uo_ChkResWord(txtViewColName.Text(), flag);
    if (flag == "Y") Refuse("Avoid Reserved Word as Name.");
  };
  comSave.Click += [this] { SaveViewColName(); };
  com_default.Click += [this] { SaveViewColName(); };
  comCancel.Click += [this] { Unload(); };
  com_escape.Click += [this] { Unload(); };
  appservices::WireHelpKeys(*this, com_helpF1, comCancel, "vwcol_attr_hlp");
  MouseMove += [](int, int, forms::Twips, forms::Twips) { ShowStatusText(" Define attributes for the selected row"); };
  Activate += [] {
    appservices::gVsFindOk = "Y";
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
  };
  UnloadEvent += [this](bool& cancelled) {
    if (cancelled) return;
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
    gVtViewColAttr.ViewColName = txtViewColName.Text();
    appservices::WOLK_DisablePopupMenus();
  };
}

void ViewColAttrForm::SaveViewColName() {
  // The hourglass stays up over the check, the update and the refusal.
  forms::Screen().SetMousePointer(forms::vbHourglass);
  gVtViewColAttr.ViewColName = txtViewColName.Text();
  std::string table, column;
  const int rc = vwcat_uo_ChkViewColName(table, column, 0);
  if (rc != 0) {
    // A check that could not be read leaves the name as it was: a name
    // taken twice would break the view at its next rebuild.
    Box("Call to vwcat_uo_ChkViewColName failed\r\n" + appservices::WOLK_SrvErrorText());
  } else if (design::gVsIoStatus != kIoSuccess || (platform::Trim(table) == platform::Trim(panTableName.Caption) &&
                                                   platform::Trim(column) == platform::Trim(panColumnName.Caption))) {
    if (vwcat_uo_UpdateViewColName(0) == 0) {
      comCancel.Caption = "&Close";
    } else {
      Box("Call to vwcat_uo_UpdateViewColName failed\r\n" + appservices::WOLK_SrvErrorText());
    }
  } else {
    Refuse("View Column Name " + platform::Trim(txtViewColName.Text()) +
           ".\n\nThe name is already used in this View by table " + platform::Trim(table) + " and column " +
           platform::Trim(column) + ".\nUse another Name.");
    SafeFocus(txtViewColName);
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void vwcat_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& /*caption*/,
                       forms::Form* /*caller_form*/) {
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  gVtViewColAttr.CallerName = caller_name;
  gVtViewColAttr.CallerIndx = caller_index;
  auto& window = AttrWindow();
  window = std::make_unique<ViewColAttrForm>();
  ViewColAttrForm& f = *window;
  f.Tag = "0";
  if (caller_name == "vwcma_bB") vwcma_bs_DisableForm("vwcat_uB", 0, caller_name, caller_index);
  f.panTableName.Caption = gVtViewColAttr.TableName;
  f.panColumnName.Caption = gVtViewColAttr.ColumnName;
  f.txtViewColName.SetText(gVtViewColAttr.ViewColName);
  f.Show(forms::vbModal);
}

ViewColAttrForm* vwcat_uB() { return AttrWindow().get(); }

}  // namespace views
