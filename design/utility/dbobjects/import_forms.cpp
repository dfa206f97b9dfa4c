#include "design/utility/dbobjects/import_forms.h"

#include <algorithm>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/two_list.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/structure_file.h"
#include "design/utility/dbobjects/import_lists.h"
#include "design/utility/dbobjects/sql_script.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dbobjects {

namespace {

using platform::Trim;

void Exclaim(const std::string& text) { fm::MsgBox(text, fm::vbExclamation, design::gVsAppTitle); }
void BeepExclaim(const std::string& text) {
  fm::Beep();
  Exclaim(text);
}

auto& Tables() { return design::gVtImpTables; }
auto& Columns() { return design::gVtImpColumns; }

void ClearTables() { Tables().assign(1, design::CatalogRow{}); }

// An item of a status or column list: "> " or two blanks, then the name.
std::string Item(bool conflict, const std::string& name) { return (conflict ? "> " : "  ") + name; }
// The name of an item: trimmed, without its "> ".
std::string ItemName(const std::string& item) {
  std::string t = Trim(item);
  if (t.rfind("> ", 0) == 0 || t.rfind(">", 0) == 0) t = Trim(t.substr(1));
  return t;
}

void SetupGrid(fm::Form& form, fm::Grid& grid) {
  grid.SetCols(1);
  grid.SetFixedCols(0);
  grid.SetRows(2);
  grid.SetFixedRows(1);
  grid.SetTextMatrix(0, 0, "Table Name");
  grid.SetColWidth(0, 30 * form.TextWidth("A"));
}

void CheckTableFailed() { BeepExclaim("Call to CheckTable failed.\r\n" + appservices::WOLK_SrvErrorText()); }

}  // namespace

// ---- the table selection ---------------------------------------------------

ImpseBB::ImpseBB() : Form("impse_bB") {
  SetUpDialog(*this, "Select Tables To Import", 3, 7800, 4800, {com_cancel, com_helpF1, com_guide, &com_ok}, "imp_seltab",
              "IMPORT_SELECT");
  // The two lists side by side, each under its label with its count at
  // its right end, the move buttons between them, Import Data below the
  // available list and the command buttons along the bottom.
  lblAvail.Move(120, 150, 2400, 255);
  panNoAvail.Move(2940, 90, 480, 315);
  grd_avail.Move(120, 450, 3300, 3270);
  lblIncl.Move(4380, 150, 2400, 255);
  panNoIncl.Move(7200, 90, 480, 315);
  grd_incl.Move(4380, 450, 3300, 3270);
  int top = 1140;
  for (fm::CommandButton* b : {&ComMoveAll1, &ComMove1, &ComMove2, &ComMoveAll2}) {
    b->Move(3600, top, 600, 375);
    top += 480;
  }
  chkImpData.Move(120, 3840, 2400, 315);
  PlaceButtonRow({&com_ok, &com_cancel, &com_helpF1}, 4290);
  com_guide.Move(6600, 4290, 1080, 375);
  lblAvail.Caption = "Available Tables:";
  lblIncl.Caption = "Included Tables:";
  ComMoveAll1.Caption = ">>";
  ComMove1.Caption = ">";
  ComMove2.Caption = "<";
  ComMoveAll2.Caption = "<<";
  chkImpData.Caption = "Import Data";
  com_default.Caption = "DEF";
  com_escape.Caption = "ESC";
  // Enter and Esc press these; they lie outside the window.
  com_default.Move(-2000, -2000, 495, 375);
  com_escape.Move(-2000, -2000, 495, 375);
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    SetupGrid(*this, grd_avail);
    SetupGrid(*this, grd_incl);
    // No form opened this one to place it beside a field.
    appservices::gVoOpenerForm = nullptr;
    appservices::gVsFirstActivate = "Y";
    const auto& tables = Tables();
    for (std::size_t i = 1; i < tables.size(); ++i) {
      if (i == 1) grd_avail.SetTextMatrix(1, 0, tables[i][1]);
      else grd_avail.AddItem(tables[i][1]);
    }
    ShowCounts();
  };
  ComMove1.Click += [this] { Move(grd_avail, grd_incl, false); };
  ComMove2.Click += [this] { Move(grd_incl, grd_avail, false); };
  ComMoveAll1.Click += [this] { Move(grd_avail, grd_incl, true); };
  ComMoveAll2.Click += [this] { Move(grd_incl, grd_avail, true); };
  for (const auto& pair : {std::pair{&grd_avail, &grd_incl}, std::pair{&grd_incl, &grd_avail}}) {
    fm::Grid* grid = pair.first;
    fm::Grid* other = pair.second;
    grid->Click += [grid] { appservices::glo_selGridRow(*grid); };
    grid->DblClick += [this, grid, other] { Move(*grid, *other, false); };
  }
  // The field help of the two grids; either one makes the available
  // grid's first column current.
  auto first_column = [this] { grd_avail.SetCol(0); };
  appservices::WireGridHelp(grd_avail,
                            {"impse_bf_grd_avail", "Available tables in database.", "Click a row to select a table.",
                             "Doubleclick to move the table to the included list.", "List of Available Tables", ""},
                            first_column);
  appservices::WireGridHelp(grd_incl,
                            {"impse_bf_grd_incl", "Tables selected for import.", "Click a row to select a table.",
                             "Doubleclick to move the table to the available tables list.", "List of Included Tables",
                             ""},
                            first_column);
  com_ok.Click += [this] { Ok(); };
  com_default.Click += [this] { Ok(); };
  auto cancel = [this] {
    ClearTables();
    appservices::gVsFindOk = "N";
    done_ = true;
    Unload();
  };
  com_cancel.Click += cancel;
  com_escape.Click += cancel;
  UnloadEvent += [this](bool&) {
    if (!done_) {
      // The close box is Cancel.
      ClearTables();
      appservices::gVsFindOk = "N";
    }
  };
}

void ImpseBB::ShowCounts() {
  appservices::bldrShowGridRowCount(grd_avail, panNoAvail);
  appservices::bldrShowGridRowCount(grd_incl, panNoIncl);
}

void glo_moveGridRows(fm::Grid& source, fm::Grid& target, int first, int last) {
  appservices::bldrAppendGridRows(source, target, first, last);
}

void ImpseBB::Move(fm::Grid& source, fm::Grid& target, bool all) {
  if (appservices::bldrGridIsEmpty(source)) return;
  int from = all ? 1 : std::min(source.SelStartRow(), source.SelEndRow());
  int to = all ? source.Rows() - 1 : std::max(source.SelStartRow(), source.SelEndRow());
  from = std::max(from, 1);
  to = std::min(to, source.Rows() - 1);
  if (from > to) return;
  if (all) fm::Screen().SetMousePointer(fm::vbHourglass);
  glo_moveGridRows(source, target, from, to);
  appservices::bldrDelGridRows(source, to, from);
  if (!all) appservices::bldrSetGridTopRow(source, from);
  if (all) fm::Screen().SetMousePointer(fm::vbDefault);
  ShowCounts();
}

void ImpseBB::Ok() {
  fm::Screen().SetMousePointer(fm::vbHourglass);
  ClearTables();
  if (Trim(grd_incl.TextMatrix(1, 0)).empty() && grd_incl.Rows() == 2) {
    appservices::gVsFindOk = "N";
  } else {
    appservices::gVsFindOk = "Y";
    for (int r = 1; r < grd_incl.Rows(); ++r) {
      design::CatalogRow row{};
      row[1] = grd_incl.TextMatrix(r, 0);
      Tables().push_back(row);
    }
  }
  gVbImportData = chkImpData.Value() == fm::vbChecked;
  fm::Screen().SetMousePointer(fm::vbDefault);
  done_ = true;
  Unload();
}

// ---- the import status -------------------------------------------------------

ImperUB::ImperUB() : Form("imper_uB") {
  SetUpDialog(*this, "Import Status", 3, 6000, 4200, {com_cancel, com_helpF1, com_guide, &com_ok}, "imp_status",
              "IMPORT_STATUS");
  lbxImpTables.Sorted = true;
  lbxImpTables.SetContainer(&panSelTables);
  comModify.Caption = "Co&nflicts...";
  comRemove.Caption = "&Remove";
  comUndoRem.Caption = "&Undo Remove";
  // The list on the left, the buttons in a column on its right.
  panSelTables.Move(120, 120, 4200, 3960);
  lbxImpTables.Move(45, 45, 4110, 3870);
  int top = 120;
  for (fm::CommandButton* b : {&com_ok, &com_cancel, &comModify, &comRemove, &comUndoRem, &com_helpF1}) {
    b->Move(4560, top, 1320, 375);
    top += b == &com_cancel || b == &comUndoRem ? 690 : 480;
  }
  com_guide.Move(4560, 3705, 1320, 375);
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    SetFirstColumnRows();
    FillTableList();
    if (lbxImpTables.ListCount() > 0) lbxImpTables.SetListIndex(0);
  };
  comModify.Click += [this] { Conflicts(); };
  lbxImpTables.DblClick += [this] { Conflicts(); };
  comRemove.Click += [this] { Remove(); };
  comUndoRem.Click += [this] { UndoRemove(); };
  com_ok.Click += [this] { Ok(); };
  com_cancel.Click += [this] {
    appservices::gVsFindOk = "N";
    done_ = true;
    Unload();
  };
  UnloadEvent += [this](bool&) {
    if (!done_) appservices::gVsFindOk = "N";
  };
}

void ImperUB::SetFirstColumnRows() {
  auto& tables = Tables();
  const auto& columns = Columns();
  for (std::size_t t = 1; t < tables.size(); ++t)
    for (std::size_t c = 1; c < columns.size(); ++c)
      if (Trim(columns[c][1]) == Trim(tables[t][1])) {
        tables[t][5] = std::to_string(c);
        break;
      }
}

void ImperUB::FillTableList() {
  const auto& tables = Tables();
  const auto& columns = Columns();
  for (std::size_t t = 1; t < tables.size(); ++t) {
    const std::string marker = tables[t][4];
    if (!marker.empty() && marker[0] == 'r') continue;
    bool conflict = marker != "0";
    if (!conflict) {
      const std::string name = Trim(tables[t][1]);
      const long first = std::atol(tables[t][5].c_str());
      for (std::size_t c = first > 0 ? static_cast<std::size_t>(first) : columns.size();
           c < columns.size() && Trim(columns[c][1]) == name; ++c)
        if (columns[c][5] != "0") {
          conflict = true;
          break;
        }
    }
    lbxImpTables.AddItem(Item(conflict, tables[t][1]));
  }
}

std::string ImperUB::SelectedTable() const {
  if (lbxImpTables.ListIndex() < 0) return "";
  return ItemName(lbxImpTables.List(lbxImpTables.ListIndex()));
}

void ImperUB::Conflicts() {
  const std::string name = SelectedTable();
  if (name.empty()) return BeepExclaim("There is no Table selected.");
  gVtImpEditTable = design::CatalogRow{};
  gVtImpEditTable[1] = name;
  auto& tables = Tables();
  std::size_t row = 0;
  for (std::size_t t = 1; t < tables.size() && row == 0; ++t)
    if (Trim(tables[t][1]) == name) row = t;
  if (row == 0) return;
  for (int f = 2; f <= 5; ++f) gVtImpEditTable[f] = Trim(tables[row][f]);
  {
    ImperMB editor;
    editor.Show(fm::vbModal);
  }
  for (int f = 2; f <= 5; ++f) tables[row][f] = Trim(gVtImpEditTable[f]);
  lbxImpTables.Clear();
  FillTableList();
  if (lbxImpTables.ListCount() > 0) lbxImpTables.SetListIndex(0);
}

void ImperUB::Remove() {
  const std::string name = SelectedTable();
  if (name.empty()) return BeepExclaim("There is no Table selected.");
  for (std::size_t t = 1; t < Tables().size(); ++t)
    if (Trim(Tables()[t][1]) == name) {
      Tables()[t][4] = "r" + Tables()[t][4];
      break;
    }
  lbxImpTables.RemoveItem(lbxImpTables.ListIndex());
  if (lbxImpTables.ListCount() > 0) lbxImpTables.SetListIndex(0);
}

void ImperUB::UndoRemove() {
  for (std::size_t t = 1; t < Tables().size(); ++t)
    if (!Tables()[t][4].empty() && Tables()[t][4][0] == 'r') Tables()[t][4] = Tables()[t][4].substr(1, 1);
  lbxImpTables.Clear();
  FillTableList();
  if (lbxImpTables.ListCount() > 0) lbxImpTables.SetListIndex(0);
}

void ImperUB::Ok() {
  if (lbxImpTables.ListCount() == 0) return BeepExclaim("There are no Tables to import.");
  for (int i = 0; i < lbxImpTables.ListCount(); ++i)
    if (!lbxImpTables.List(i).empty() && lbxImpTables.List(i)[0] == '>')
      return BeepExclaim(
          "You must correct all import conflicts.\nSelect the '>' marked Table in the list box and click the "
          "'Conflicts...' button.");
  appservices::gVsFindOk = "Y";
  done_ = true;
  Unload();
}

// ---- the conflict editor -------------------------------------------------------

ImperMB::ImperMB() : Form("imper_mB") {
  SetUpDialog(*this, "Import Conflicts", 3, 7800, 5700, {com_cancel, com_helpF1, com_guide, &com_ok, true}, "imp_modtab",
              "IMPORT_CONFLICT");
  // The table's names and what stands against them in the upper frame; the
  // columns' list in the lower one, the names of the chosen column on its
  // right and what stands against them below.
  frmTable.Move(120, 60, 7560, 1860);
  const std::pair<fm::Label*, fm::Control*> table_rows[] = {
      {&lblTableShort, &txtTableShort}, {&lblTableLong, &txtTableLong}, {&lblInfo1, &panTableInfo}};
  int top = 300;
  for (const auto& [label, field] : table_rows) {
    label->SetContainer(&frmTable);
    field->SetContainer(&frmTable);
    label->Move(120, top + 30, 1140, 255);
    top += 390;
  }
  txtTableShort.Move(1320, 300, 2400, 315);
  txtTableLong.Move(1320, 690, 3600, 315);
  panTableInfo.Move(1320, 1080, 6120, 660);
  frmColumns.Move(120, 2040, 7560, 3060);
  for (fm::Control* c : std::initializer_list<fm::Control*>{&panImpCols, &lblColumnShort, &txtColumnShort,
                                                             &lblColumnLong, &txtColumnLong, &comApply, &lblInfo2,
                                                             &panColumnInfo})
    c->SetContainer(&frmColumns);
  panImpCols.Move(120, 300, 2880, 1860);
  lbxImpCols.Move(45, 45, 2790, 1770);
  lblColumnShort.Move(3180, 330, 1140, 255);
  txtColumnShort.Move(4380, 300, 2400, 315);
  lblColumnLong.Move(3180, 720, 1140, 255);
  txtColumnLong.Move(4380, 690, 3060, 315);
  comApply.Move(4380, 1110, 1140, 375);
  lblInfo2.Move(120, 2310, 1140, 255);
  panColumnInfo.Move(1320, 2280, 6120, 660);
  PlaceButtonRow({&com_ok, &com_cancel, &com_helpF1}, 5220);
  com_guide.Move(6600, 5220, 1080, 375);
  // The two frames carry no caption: each holds its part of the names.
  lblTableShort.Caption = "Short Name:";
  txtTableShort.MaxLength = 20;
  lblTableLong.Caption = "Long Name:";
  txtTableLong.MaxLength = 31;
  lblInfo1.Caption = "Information:";
  lbxImpCols.Sorted = true;
  lbxImpCols.SetContainer(&panImpCols);
  lblColumnShort.Caption = "Short Name:";
  txtColumnShort.MaxLength = 15;
  lblColumnLong.Caption = "Long Name:";
  txtColumnLong.MaxLength = 31;
  comApply.Caption = "&Apply";
  lblInfo2.Caption = "Information:";
  LoadEvent += [this] { OnLoad(); };
  // Short names are upper case as they are typed; the caret stays.
  for (fm::TextBox* box : {&txtTableShort, &txtColumnShort})
    box->Change += [box] {
      const std::string up = platform::ToUpperText(box->Text());
      if (up == box->Text()) return;
      const int caret = box->SelStart();
      box->SetText(up);
      box->SetSelStart(caret);
    };
  lbxImpCols.Click += [this] { ChooseColumn(); };
  comApply.Click += [this] { Apply(); };
  com_ok.Click += [this] { Ok(); };
  com_cancel.Click += [this] {
    appservices::gVsFindOk = "N";
    Unload();
  };
  txtTableShort.GotFocus += [] { appservices::gVsSkipFieldCheck = "N"; };
  txtTableShort.LostFocus += [this] {
    if (appservices::gVsSkipFieldCheck == "Y") {
      appservices::gVsSkipFieldCheck = "N";
      return;
    }
    const std::string short_name = Trim(txtTableShort.Text());
    if (short_name.empty()) {
      BeepExclaim("There must be a Short Name for the Table.");
      txtTableShort.SetFocus();
      return;
    }
    std::string marker;
    if (!TableCheck(short_name, "SHORT", marker)) return;
    if (marker == "0" && !Trim(txtTableLong.Text()).empty() && !TableCheck(Trim(txtTableLong.Text()), "LONG", marker))
      return;
    panTableInfo.Caption = marker == "0" ? "" : ConflictInfo(marker, "TABLE");
  };
  txtTableLong.LostFocus += [this] {
    const std::string long_name = Trim(txtTableLong.Text());
    if (long_name.empty()) return;
    std::string marker;
    if (!TableCheck(long_name, "LONG", marker)) return;
    if (marker != "0") {
      ShowConflictInfo(marker, "TABLE");
      return;
    }
    panTableInfo.Caption = "";
    if (!TableCheck(Trim(txtTableShort.Text()), "SHORT", marker)) return;
    ShowConflictInfo(marker, "TABLE");
  };
  txtColumnShort.LostFocus += [this] {
    const std::string short_name = Trim(txtColumnShort.Text());
    // Only a chosen column must have a short name; with none chosen the
    // names are checked as they stand.
    if (short_name.empty() && lbxImpCols.ListIndex() >= 0) {
      BeepExclaim("There must be a Short Name for the Column.");
      return;
    }
    std::string marker;
    CheckColumn(short_name, "SHORT", marker);
    if (marker == "0" && !Trim(txtColumnLong.Text()).empty()) CheckColumn(Trim(txtColumnLong.Text()), "LONG", marker);
    ShowConflictInfo(marker, "COLUMN");
  };
  txtColumnLong.LostFocus += [this] {
    std::string marker;
    CheckColumn(Trim(txtColumnLong.Text()), "LONG", marker);
    if (marker == "0") CheckColumn(Trim(txtColumnShort.Text()), "SHORT", marker);
    ShowConflictInfo(marker, "COLUMN");
  };
}

void ImperMB::ShowConflictInfo(const std::string& marker, const std::string& kind) {
  (kind == "TABLE" ? panTableInfo : panColumnInfo).Caption = ConflictInfo(marker, kind);
}

bool ImperMB::TableCheck(const std::string& name, const std::string& kind, std::string& marker) {
  if (CheckTable(name, kind, marker) == 0) return true;
  CheckTableFailed();
  return false;
}

void ImperMB::OnLoad() {
  appservices::CentreOnScreen(*this);
  const std::string table = gVtImpEditTable[1];
  txtTableLong.SetText(!gVtImpEditTable[2].empty() ? gVtImpEditTable[2] : table.substr(0, 31));
  txtTableShort.SetText(!gVtImpEditTable[3].empty() ? gVtImpEditTable[3] : table.substr(0, 20));
  ShowConflictInfo(gVtImpEditTable[4], "TABLE");
  work_.clear();
  const auto& columns = Columns();
  const long first = std::atol(gVtImpEditTable[5].c_str());
  for (std::size_t c = first > 0 ? static_cast<std::size_t>(first) : columns.size();
       c < columns.size() && Trim(columns[c][1]) == Trim(table); ++c) {
    lbxImpCols.AddItem(Item(columns[c][5] != "0", columns[c][2]));
    work_.push_back(columns[c]);
  }
}

int ImperMB::SelectedWorkRow() const {
  if (lbxImpCols.ListIndex() < 0) return -1;
  const std::string name = ItemName(lbxImpCols.List(lbxImpCols.ListIndex()));
  for (std::size_t i = 0; i < work_.size(); ++i)
    if (Trim(work_[i][2]) == name) return static_cast<int>(i);
  return -1;
}

void ImperMB::ChooseColumn() {
  const int row = SelectedWorkRow();
  if (row < 0) {
    txtColumnLong.SetText("");
    txtColumnShort.SetText("");
    ShowConflictInfo("0", "COLUMN");
    return;
  }
  const auto& w = work_[static_cast<std::size_t>(row)];
  const std::string column = w[2];
  txtColumnLong.SetText(!Trim(w[3]).empty() ? Trim(w[3]) : column.substr(0, 31));
  txtColumnShort.SetText(!w[4].empty() ? w[4] : column.substr(0, 15));
  ShowConflictInfo(w[5], "COLUMN");
}

void ImperMB::Apply() {
  const int row = SelectedWorkRow();
  if (row < 0) return BeepExclaim("There is no Column selected.");
  const std::string short_name = Trim(txtColumnShort.Text()), long_name = Trim(txtColumnLong.Text());
  std::string marker;
  CheckColumn(short_name, "SHORT", marker);
  if (marker == "0") CheckColumn(long_name, "LONG", marker);
  if (marker == "0") {
    auto& w = work_[static_cast<std::size_t>(row)];
    w[3] = long_name;
    if (short_name != w[2]) w[4] = short_name;
    w[5] = "0";
    const int index = lbxImpCols.ListIndex();
    lbxImpCols.RemoveItem(index);
    lbxImpCols.AddItem(Item(false, w[2]));
    lbxImpCols.SetListIndex(lbxImpCols.NewIndex());
  }
  ShowConflictInfo(marker, "COLUMN");
}

void ImperMB::Ok() {
  const std::string short_name = Trim(txtTableShort.Text()), long_name = Trim(txtTableLong.Text());
  if (short_name.empty()) {
    BeepExclaim("There must be a Short Name for the Table.");
    txtTableShort.SetFocus();
    return;
  }
  std::string marker;
  if (!TableCheck(short_name, "SHORT", marker)) return;
  ShowConflictInfo(marker, "TABLE");
  if (marker != "0") {
    fm::Beep();
    fm::MsgBox("There are import conflicts for the Table.");
    return;
  }
  if (!long_name.empty()) {
    if (!TableCheck(long_name, "LONG", marker)) return;
    ShowConflictInfo(marker, "TABLE");
    if (marker != "0") {
      fm::Beep();
      fm::MsgBox("There are import conflicts for the Table.");
      return;
    }
  }
  for (const auto& w : work_)
    if (w[5] != "0") {
      fm::Beep();
      fm::MsgBox("There are import conflicts for Table Columns.");
      return;
    }
  auto& columns = Columns();
  const long first = std::atol(gVtImpEditTable[5].c_str());
  std::size_t k = 0;
  for (std::size_t c = first > 0 ? static_cast<std::size_t>(first) : columns.size();
       c < columns.size() && k < work_.size() && Trim(columns[c][1]) == Trim(gVtImpEditTable[1]); ++c, ++k)
    columns[c] = work_[k];
  if (short_name != gVtImpEditTable[1]) gVtImpEditTable[3] = short_name;
  if (!long_name.empty()) gVtImpEditTable[2] = long_name;
  gVtImpEditTable[4] = "0";
  appservices::gVsFindOk = "Y";
  Unload();
}

// ---- the import run -------------------------------------------------------------

ImportTables::ImportTables() : Form("import_tables") {
  SetUpDialog(*this, "Import DB Tables", 3, 7800, 3000, {com_cancel, com_helpF1, com_guide}, "imp_table",
              "IMPORT_REQUEST");
  // The progress text in its frame, the two connections in theirs, the
  // buttons along the bottom.
  Frame3D1.Move(120, 60, 7560, 1080);
  t_descr.Move(90, 180, 7380, 810);
  copy_frame.Move(120, 1200, 7560, 1080);
  Label1.Move(120, 300, 1620, 255);
  pan_from_db.Move(1800, 270, 5640, 315);
  Label2.Move(120, 690, 1620, 255);
  pan_to_database.Move(1800, 660, 5640, 315);
  com_from_db.Move(120, 2460, 2400, 375);
  PlaceButtonRow({&com_cancel, &com_helpF1}, 2460, 2640);
  com_guide.Move(6600, 2460, 1080, 375);
  t_descr.MultiLine = true;
  t_descr.BorderStyle = 0;  // the form's colour, without a border
  t_descr.BackColor = fm::vbButtonFace;
  t_descr.SetContainer(&Frame3D1);
  Label1.Caption = "From Datasource:";
  Label2.Caption = "To Datasource:";
  for (fm::Control* c : std::initializer_list<fm::Control*>{&Label1, &pan_from_db, &Label2, &pan_to_database})
    c->SetContainer(&copy_frame);
  com_from_db.Caption = "Select From &Datasource...";
  LoadEvent += [this] { OnLoad(); };
  UnloadEvent += [this](bool&) { OnUnload(); };
  com_from_db.Click += [this] { Run(); };
  com_cancel.Click += [this] {
    design::SetStatusBarInfo("");
    Unload();
  };
}

void ImportTables::OnLoad() {
  appservices::CentreOnScreen(*this);
  dialog_ = std::make_unique<DialogFormScope>(*this);
  dataset_.Keep();
  t_descr.SetText("");
  design::gVsImpWorkFile = NativeFilePath(JoinDir(WorkDirectory(design::gVsDataset), "IMPTABLES"));
}

void ImportTables::OnUnload() {
  dataset_.PutBack();
  dialog_.reset();
}

bool ImportTables::LogoutSource(bool beep) {
  if (appservices::WOLK_SrvLogout() == 0) return true;
  const std::string text = "Call to WOLK_SrvLogout Failed\r\n" + appservices::WOLK_SrvErrorText();
  if (beep) BeepExclaim(text);
  else Exclaim(text);
  return false;
}

std::string ImportTables::ReadTableInfoFromDB(design::TextArray& tables) {
  design::gViRowsPerPage = 15;
  design::SetStatusBarInfo("Getting table info from the database...");
  const int rc = design::ODBC_listTables(tables);
  design::SetStatusBarInfo("");
  return rc == 0 ? "Y" : "N";
}

std::string ImportTables::ExtractTables(const design::TextArray& tables) {
  design::gViRowsPerPage = 15;
  design::SetStatusBarInfo("Creating TableStructure File...");
  if (design::ODBC_createTableStructureFile(tables, "IMPORT") != 0) return "N";
  if (gVbImportData) {
    design::SetStatusBarInfo("Storing data into TableStructure File...");
    if (design::ODBC_loadTableStructureFile("DATA_TO_FILE") != 0) return "N";
  }
  return "Y";
}

std::string ImportTables::StoreTables() {
  if (design::ODBC_loadTableStructureFile("MODIFY_INFO") != 0) return "N";
  if (design::ODBC_loadTableStructureFile("DATA_TO_DBASE") != 0) return "N";
  if (appservices::WOLK_SrvLogout() != 0) {
    BeepExclaim("Call to WOLK_SrvLogout Failed\r\n" + appservices::WOLK_SrvErrorText());
    return "N";
  }
  if (dataset_.LoginAgain() != 0) {
    BeepExclaim("Login to 'to' Database Failed.\r\n" + appservices::WOLK_SrvErrorText());
    return "N";
  }
  fm::Screen().SetMousePointer(fm::vbHourglass);
  const int rc = design::ODBC_loadTableStructureFile("META_TO_DESIGN");
  fm::Screen().SetMousePointer(fm::vbDefault);
  return rc == 0 ? "Y" : "N";
}

void ImportTables::RunImportStep() {
  fm::Screen().SetMousePointer(fm::vbDefault);
  design::SetStatusBarInfo("");
  if (design::gVsConnectResult == "FROM") {
    t_descr.SetText("Extracting data from the 'from' database...");
    pan_from_db.Caption = ConnectionDescription();
    fm::Screen().SetMousePointer(fm::vbHourglass);
    Refresh();
    design::TextArray tables{""};
    for (std::size_t t = 1; t < Tables().size(); ++t) tables.push_back(Tables()[t][1]);
    if (ExtractTables(tables) == "N") design::gVsConnectResult = "ERROR";
    fm::Screen().SetMousePointer(fm::vbDefault);
    return;
  }
  pan_to_database.Caption = ConnectionDescription();
  if (CheckImportConflicts() != 0) {
    design::gVsConnectResult = "ERROR";
    return;
  }
  {
    ImperUB status;
    status.Show(fm::vbModal);
  }
  if (appservices::gVsFindOk == "N") {
    fm::MsgBox("Import has been interrupted.", fm::vbInformation, design::gVsAppTitle);
    design::gVsConnectResult = "QUIT";
    return;
  }
  fm::Screen().SetMousePointer(fm::vbHourglass);
  Refresh();
  const std::string result = StoreTables();
  fm::Screen().SetMousePointer(fm::vbDefault);
  if (result == "N") design::gVsConnectResult = "ERROR";
}

void ImportTables::Run() {
  if (!Trim(dataset_.connected).empty()) {
    if (appservices::WOLK_SrvLogout() != 0) {
      Exclaim("Call to WOLK_SrvLogout Failed\r\n" + appservices::WOLK_SrvErrorText());
      return;
    }
    dataset_.connected.clear();
  }
  t_descr.SetText("Opening the 'from' database...");
  design::gVsConnectResult = "TABLES";
  std::string user = "AUTO", password = "AUTO";
  if (appservices::WOLK_SrvLogin("", user, password) != 0) {
    if (design::gVsConnectResult == "QUIT") t_descr.SetText("");
    else BeepExclaim("Login to 'from' Database Failed.\r\n" + appservices::WOLK_SrvErrorText());
    return;
  }
  pan_from_db.Caption = ConnectionDescription();
  design::TextArray listed;
  if (ReadTableInfoFromDB(listed) == "N") {
    BeepExclaim("Call to ReadTableInfoFromDB Failed\r\n" + appservices::WOLK_SrvErrorText());
    LogoutSource(false);
    return;
  }
  t_descr.SetText("");
  ClearTables();
  Columns().assign(1, design::CatalogRow{});
  for (std::size_t i = 1; i < listed.size(); ++i) {
    if (platform::ToUpperAscii(listed[i].substr(0, 4)) == "QVD_") continue;
    design::CatalogRow row{};
    row[1] = listed[i];
    Tables().push_back(row);
  }
  {
    ImpseBB select;
    select.Show(fm::vbModal);
  }
  if (appservices::gVsFindOk == "N") {
    Exclaim("No tables selected for import.");
    LogoutSource(false);
    return;
  }
  const std::string work = design::gVsImpWorkFile;
  if (!CreateEmptyFile(work + ".IMP")) {
    Exclaim("Failed to open file '" + work + ".IMP' as a TableStructure File.");
    LogoutSource(true);
    return;
  }
  design::gVsConnectResult = "FROM";
  RunImportStep();
  t_descr.SetText("");
  pan_from_db.Caption = "";
  if (!LogoutSource(true)) return;
  if (design::gVsConnectResult == "ERROR") {
    Exclaim("Error when extracting info from the 'From' DB.");
    return;
  }
  design::SetStatusBarInfo("Completed");
  if (!CanReadFile(work + ".IMP")) {
    BeepExclaim("Failed to open file TableStructure File '" + work + ".IMP'.");
    return;
  }
  if (dataset_.LoginAgain() != 0) {
    BeepExclaim("Login to 'to' Database Failed.\r\n" + appservices::WOLK_SrvErrorText());
    return;
  }
  design::gVsConnectResult = "TO";
  t_descr.SetText("Opening the 'to' database...");
  RunImportStep();
  const std::string outcome = design::gVsConnectResult;
  if (outcome == "ERROR") {
    Exclaim("Error when storing info into the 'To' DB.");
    return;
  }
  design::SetStatusBarInfo("");
  if (outcome != "QUIT") fm::MsgBox("Import request completed.", fm::vbInformation, design::gVsAppTitle);
  t_descr.SetText("");
  pan_to_database.Caption = "";
}

}  // namespace dbobjects
