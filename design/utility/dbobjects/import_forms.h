// The windows of a table import: the table selection "impse_bB", the
// import status "imper_uB" with its conflict editor "imper_mB", and the
// run itself, "import_tables".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "design/utility/dbobjects/dialog_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

namespace dbobjects {

namespace fm = platform::forms;

// Copies the data rows `first` to `last` of `source`, in order, to the end
// of `target` (into its first data row when it is empty); the source rows
// stay, the caller deletes them.
void glo_moveGridRows(fm::Grid& source, fm::Grid& target, int first, int last);

class ImpseBB : public fm::Form {
 public:
  fm::Label lblAvail{this, "lblAvail"};
  fm::Grid grd_avail{this, "grd_avail"};
  fm::Panel3D panNoAvail{this, "panNoAvail"};
  fm::Label lblIncl{this, "lblIncl"};
  fm::Grid grd_incl{this, "grd_incl"};
  fm::Panel3D panNoIncl{this, "panNoIncl"};
  fm::CommandButton ComMoveAll1{this, "ComMoveAll1"};
  fm::CommandButton ComMove1{this, "ComMove1"};
  fm::CommandButton ComMove2{this, "ComMove2"};
  fm::CommandButton ComMoveAll2{this, "ComMoveAll2"};
  fm::CheckBox chkImpData{this, "chkImpData"};
  fm::CommandButton com_ok{this, "com_ok"};
  fm::CommandButton com_cancel{this, "com_cancel"};
  fm::CommandButton com_helpF1{this, "com_helpF1"};
  fm::Panel3D com_guide{this, "com_guide"};
  fm::CommandButton com_default{this, "com_default"};
  fm::CommandButton com_escape{this, "com_escape"};

  ImpseBB();

 private:
  void Move(fm::Grid& source, fm::Grid& target, bool all);
  void ShowCounts();
  void Ok();
  bool done_ = false;
};

class ImperMB : public fm::Form {
 public:
  fm::Frame frmTable{this, "frmTable"};
  fm::Label lblTableShort{this, "lblTableShort"};
  fm::TextBox txtTableShort{this, "txtTableShort"};
  fm::Label lblTableLong{this, "lblTableLong"};
  fm::TextBox txtTableLong{this, "txtTableLong"};
  fm::Label lblInfo1{this, "lblInfo1"};
  fm::Panel3D panTableInfo{this, "panTableInfo"};
  fm::Frame frmColumns{this, "frmColumns"};
  fm::Panel3D panImpCols{this, "panImpCols"};
  fm::ListBox lbxImpCols{this, "lbxImpCols"};
  fm::Label lblColumnShort{this, "lblColumnShort"};
  fm::TextBox txtColumnShort{this, "txtColumnShort"};
  fm::Label lblColumnLong{this, "lblColumnLong"};
  fm::TextBox txtColumnLong{this, "txtColumnLong"};
  fm::CommandButton comApply{this, "comApply"};
  fm::Label lblInfo2{this, "lblInfo2"};
  fm::Panel3D panColumnInfo{this, "panColumnInfo"};
  fm::CommandButton com_ok{this, "com_ok"};
  fm::CommandButton com_cancel{this, "com_cancel"};
  fm::CommandButton com_helpF1{this, "com_helpF1"};
  fm::Panel3D com_guide{this, "com_guide"};

  ImperMB();
  void ShowConflictInfo(const std::string& marker, const std::string& kind);

 private:
  void OnLoad();
  void ChooseColumn();
  void Apply();
  void Ok();
  // The work row of the selected column; -1 when none.
  int SelectedWorkRow() const;
  bool TableCheck(const std::string& name, const std::string& kind, std::string& marker);
  std::vector<design::CatalogRow> work_;  // rows from 0
};

class ImperUB : public fm::Form {
 public:
  fm::Panel3D panSelTables{this, "panSelTables"};
  fm::ListBox lbxImpTables{this, "lbxImpTables"};
  fm::CommandButton com_ok{this, "com_ok"};
  fm::CommandButton com_cancel{this, "com_cancel"};
  fm::CommandButton comModify{this, "comModify"};
  fm::CommandButton comRemove{this, "comRemove"};
  fm::CommandButton comUndoRem{this, "comUndoRem"};
  fm::CommandButton com_helpF1{this, "com_helpF1"};
  fm::Panel3D com_guide{this, "com_guide"};

  ImperUB();
  void SetFirstColumnRows();
  void FillTableList();

 private:
  void Conflicts();
  void Remove();
  void UndoRemove();
  void Ok();
  std::string SelectedTable() const;
  bool done_ = false;
};

class ImportTables : public fm::Form {
 public:
  fm::Frame Frame3D1{this, "Frame3D1"};
  fm::TextBox t_descr{this, "t_descr"};
  fm::Frame copy_frame{this, "copy_frame"};
  fm::Label Label1{this, "Label1"};
  fm::Panel3D pan_from_db{this, "pan_from_db"};
  fm::Label Label2{this, "Label2"};
  fm::Panel3D pan_to_database{this, "pan_to_database"};
  fm::CommandButton com_from_db{this, "com_from_db"};
  fm::CommandButton com_cancel{this, "com_cancel"};
  fm::CommandButton com_helpF1{this, "com_helpF1"};
  fm::Panel3D com_guide{this, "com_guide"};

  ImportTables();

  std::string ReadTableInfoFromDB(design::TextArray& tables);
  std::string ExtractTables(const design::TextArray& tables);
  void RunImportStep();
  std::string StoreTables();

 private:
  void OnLoad();
  void OnUnload();
  void Run();
  // Logs out of the 'from' database; a failure is told, after a beep when
  // `beep` is set, and gives false.
  bool LogoutSource(bool beep);

  KeptLogin dataset_;
  std::unique_ptr<DialogFormScope> dialog_;
};

}  // namespace dbobjects
