// The columns of a dictionary view: the View Columns window (vwcma_bB) with
// its lists of available and included columns, its data layer
// (vwcma_bd_..., wrapped by vwcma_bo_...), the Related Tables window
// (vwcrt_bB) that adds the columns of related tables to the available list,
// and the Attributes window (vwcat_uB) that names one included column
// within the view. Saving the included list rebuilds the view's dictionary
// rows and its database view through the dictionary's view service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/two_list.h"
#include "design/dbaccess/result_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

namespace views {

using appservices::TextList;

// ---- shared state of the windows ---------------------------------------------

struct ViewColumnsInstance {
  int in_use = 0;  // -1 while the slot's window is open
  std::string view_name, base_table, single_table;
  int removed = 0, changed = 0;  // -1 once rows moved (out) since load or save
};
extern std::vector<ViewColumnsInstance> gVtVwcmaInst;
// -1 when the view loaded last is used by another view: nothing may change.
extern int gViVwcmaReferenced;

struct ViewColumnRecord {
  std::string view_name, table_name, column_name, view_col_name;
};
extern ViewColumnRecord gVtViewColumn;
// Column rows (TABLE_NAME, COLUMN_NAME, STORAGE_TYPE, CHAR_STORED,
// DOMAIN_NAME, COMMENT_TEXT), row 0 the names, data from row 1.
extern design::ResultArray gVsAvailCols, gVsInclCols, gVsAvailColRows;
extern TextList gVsColTables;
extern TextList gVsRelInclTables, gVsRelUsedTables, gVsRelChosenTables;

// ---- the View Columns window -------------------------------------------------

class ViewColumnsForm : public appservices::MaintenanceForm {
 public:
  explicit ViewColumnsForm(int slot);

  platform::forms::Grid grd_avail{this, "grd_avail"}, grd_incl{this, "grd_incl"};
  platform::forms::Label LabelAvail{this, "LabelAvail"}, LabelIncl{this, "LabelIncl"},
      t_com_surrounding{this, "t_com_surrounding"};
  platform::forms::Panel3D PanelTextAvail{this, "PanelTextAvail"}, PanelTextIncl{this, "PanelTextIncl"},
      PanelGrdAvail{this, "PanelGrdAvail"}, PanelGrdIncl{this, "PanelGrdIncl"}, pan_comm_1{this, "pan_comm_1"},
      pan_comm_2{this, "pan_comm_2"}, com_guide{this, "com_guide"};
  platform::forms::LineControl guide_line{this, "Line6"};
  platform::forms::CommandButton ComMove1{this, "ComMove1"}, ComMoveAll1{this, "ComMoveAll1"},
      ComMove2{this, "ComMove2"}, ComMoveAll2{this, "ComMoveAll2"}, ComAttr{this, "ComAttr"},
      ComRelTables{this, "ComRelTables"}, com_helpF1{this, "com_helpF1"}, com_default{this, "com_default"},
      com_escape{this, "com_escape"}, com_show_calling_form{this, "com_show_calling_form"};
  platform::forms::PictureBox picture_hide_buttons{this, "picture_hide_buttons"};

  int Slot() const { return slot_; }
  ViewColumnsInstance& Inst() { return gVtVwcmaInst.at(static_cast<std::size_t>(slot_)); }

  // The change guard: true (after its message) when the view may not change.
  bool ChkReferenced();
  void MoveRows(bool included_out, bool all);
  void Attributes();
  void RelatedTables();
  // -1 when the columns were saved, 0 when not.
  int SaveColumns();
  void Save();
  void LoadLists();
  void RefreshAvailable();
  void AddBaseTable();
  void FillAvailGrid();
  void FillInclGrid();
  // The key-column rule for rows first..last of grd_incl; false aborts.
  bool ChkKeyRows(int first, int last, bool move_all, std::vector<std::vector<std::string>>& kept);
  void ShowCounts();
  void SetMenuState();
  // The main window's popup menu of the chooser windows, for this window.
  void ShowPopupMenu();

 protected:
  // Close and Escape: nothing is handed back, the window unloads.
  void CloseClicked() override;

 private:
  void Status(const std::string& text);
  void Progress(int percent, bool visible);
  int slot_;
};

void vwcma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
ViewColumnsForm& vwcma_bB(int slot);
// A child window takes its context from its calling instance and disables it.
void vwcma_bs_DisableForm(const std::string& child, int child_n, const std::string& own, int own_n);
// Closes every window and frees every slot (a new start of the builder, tests).
void ResetViewColumns();

// ---- the data layer: 0 done (outcome in gVsIoStatus), -1 database failure -----

int vwcma_bd_ReadViews(int n);
int vwcma_bd_get_page(int n, int max_rows, TextList& tables);
int vwcma_bd_get_available(int n, int max_rows, const std::string& table);
int vwcma_bd_ChkKey(int n, const std::string& column);
int vwcma_bd_ReadViewCols(int n, const std::string& table, const std::string& column);
int vwcma_bd_GetViewColumn(const std::string& mode, int n);
int vwcma_bd_DeleteViewCols(int n, const std::string& table, const std::string& column);
int vwcma_bd_SaveViewCols(const std::string& mode, int n, std::string& table, std::string& column);
int vwcma_bo_Commit();
// The wrappers: through the middleware switch, with the failure boxes.
void vwcma_bo_ReadViews(int n);
void vwcma_bo_get_page(ViewColumnsForm& form, int n);
void vwcma_bo_get_available(int n, const std::string& table);
void vwcma_bo_ChkKey(int n, const std::string& column);
void vwcma_bo_ReadViewCols(int n, const std::string& table, const std::string& column);
void vwcma_bo_DeleteViewCols(int n, const std::string& table, const std::string& column);
void vwcma_bo_SaveViewCols(const std::string& mode, int n, std::string& table, std::string& column);

// ---- the Related Tables window -----------------------------------------------

// The one instance's state, written by the View Columns window as the
// Related Tables window loads.
struct RelatedTablesState {
  std::string view_name, base_table;
};
extern RelatedTablesState gVtVwcrtInst;

using RelatedTablesForm = appservices::RelatedTablesForm;
void vwcrt_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
RelatedTablesForm* vwcrt_bB();
int vwcrt_bd_GetRelated(int n, int max_rows, design::ResultArray& related);
// The rows (table name, comment) of the listed tables.
int vwcrt_bd_SetInclTab(const TextList& tables, design::ResultArray& rows);

// ---- the Attributes window ---------------------------------------------------

struct ViewColAttrState {
  std::string CallerName;
  int CallerIndx = 0;
  std::string ViewName, TableName, ColumnName, ViewColName;
};
extern ViewColAttrState gVtViewColAttr;

class ViewColAttrForm : public platform::forms::Form {
 public:
  ViewColAttrForm();
  platform::forms::Frame frmSelected{this, "frmSelected"};
  platform::forms::Panel3D panTableName{this, "panTableName"}, panColumnName{this, "panColumnName"},
      panColTitle{this, "panColTitle"};
  platform::forms::Label txtTitle{this, "txtTitle"};
  platform::forms::TextBox txtViewColName{this, "txtViewColName"};
  platform::forms::CommandButton comCancel{this, "comCancel"}, comSave{this, "comSave"},
      com_helpF1{this, "com_helpF1"}, com_default{this, "com_default"}, com_escape{this, "com_escape"};
  void SaveViewColName();
};
void vwcat_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
ViewColAttrForm* vwcat_uB();
int vwcat_uo_ChkResWord(const std::string& name, std::string& flag);
int vwcat_uo_ChkViewColName(std::string& table, std::string& column, int slot);
int vwcat_uo_UpdateViewColName(int slot);

}  // namespace views
