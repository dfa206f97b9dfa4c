// The definition of a design module's form: the Define Form window
// (frmma_bB) with its lists of available and included columns, the field
// position calculation that places every included column on the generated
// form when the list is saved, the form field store (frmma_bd_..., rows of
// qvd_screen_fldpan), the Related Tables window (frmrt_bB) that widens the
// columns on offer, and the attribute windows of one included column:
// frmam_uB for a field of a master-table form, frmas_uB for a column of a
// select-table grid.
#pragma once

#include <array>
#include <cstdint>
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

namespace connections {

using appservices::TextList;

// ---- shared records ----------------------------------------------------------

// One row of qvd_screen_fldpan while it is read or prepared for writing.
struct FieldPanelRecord {
  std::string module_name, panel_name, table_name, column_name, row, column_position, field_type;
  std::int16_t screen_group = 0;
  std::string refresh_code;
  std::array<std::string, 8> prog_func;  // buttons 1..8
  std::int16_t input_order = 0;
  std::string module_to_call, formula;
  std::int16_t rounding = 0, char_input = 0, decimals = 0;
  std::string return_value, handbook_head, result_default, module_def_val, sum_pointer, ext_before, ext_after,
      format_code_out, select_type, field_attribute, function_text, act_type, latest_update;
  std::int32_t pc_row_pos = 0;
  std::int16_t pc_col_pos = 0;
  std::string pc_visible;
};
extern FieldPanelRecord gVtFldPan;

// The whole number at the start of a text, rounded; 0 when there is none.
std::int16_t WholeNumber(const std::string& text);
// The values every new form field row takes whatever its column: row "01",
// column position "001", the fixed flags and codes, the emptied texts.
void SetNewFieldDefaults(FieldPanelRecord& f);

// The dictionary values of the column read last (frmma_bd_ReadFields).
struct ColumnDictValues {
  std::string comment_text, key_part_1, screen_label, char_input, decimals, data_type;
};
extern ColumnDictValues gVtDictValues;

// One open Define Form window; the instance number is its Tag.
struct DefineFormInstance {
  int in_use = 0;  // -1 while open
  std::string caller_name;
  int caller_instance = 0;
  int minimised = 0;
  std::string status_text;
  std::string module_name, table_name, build_block, pc_shortname, local_table;
  int columns_removed = 0, changed = 0;  // -1 when set
};
extern std::vector<DefineFormInstance> gVtFrmmaInst;

// Included columns: TABLE_NAME, COLUMN_NAME, FIELD_TYPE, DATA_TYPE,
// CHAR_INPUT, COMMENT_TEXT, KEY_PART_1. Available columns: TABLE_NAME,
// COLUMN_NAME, KEY_PART_1, DATA_TYPE, CHAR_INPUT, COMMENT_TEXT. Row 0 the
// names, data from row 1.
extern design::ResultArray gVsInclCols, gVsAvailCols;
// The tables whose columns the Define Form offers.
extern TextList gVsFormTables;
// The Related Tables window's lists: the tables it starts with, those whose
// columns are included (they may not leave), and its result.
extern TextList gVsFormTableList, gVsLockedTableList, gVsChosenTableList;
// The Define Form instance whose Related Tables window is open.
extern int gViFrmrtCaller;
// What the field attribute window hands back.
extern bool gVbAttrLayoutChanged;
extern std::string gVsAttrFieldType;

// ---- field positions -----------------------------------------------------------

// The running state of one placement pass over the included columns.
struct LayoutCursor {
  std::int16_t key_row = 0, key_col = 0;
  std::int32_t main_row = 0, main_col = 0;
  std::array<std::int32_t, 9> ext_row{}, ext_col{};  // 1..8
  // Input-order counters: 0 main KEY, 1 main FLD, 2..9 E1..E8.
  std::array<std::int16_t, 10> order{};
  std::int16_t stab_col = 1;
  // Overflow groups: 0 KEY, 1 FLD, 2 STAB, 3..10 EXT1..EXT8.
  std::array<std::int16_t, 11> toggle{};
  std::array<std::int32_t, 11> overflow{};
};
extern LayoutCursor gVtLayoutCursor;

void frmma_bs_InitFieldPositions();
// Width of the field in gVtFldPan with the dictionary values of gVtDictValues.
std::int16_t frmma_bs_FieldWidth(int n);
// Sets input_order, pc_row_pos and pc_col_pos of gVtFldPan.
void frmma_bs_CalcFieldPosition(int n, const std::string& table);
// The help title a field takes from its column's screen label: the label's
// first 15 characters (whole characters), what handbook_head holds.
std::string HandbookHeadOf(const std::string& screen_label);
void frmma_bs_PlaceKeyField(int width);
void frmma_bs_PlaceAttributeField(int width);
void frmma_bs_PlaceOverflowField(const std::string& kind);
void frmma_bs_NextInputOrder(const std::string& kind);

// ---- the form field store: 0 done (outcome in gVsIoStatus), -1 failure ------------

// The insert of one qvd_screen_fldpan row with its 39 columns in order
// (the row column named as the connected driver names it).
std::string FldpanInsertSql();

int frmma_bd_ReadFields(const std::string& table, const std::string& column);
int frmma_bd_ReadFldpan(int n, const std::string& table, const std::string& column);
int frmma_bd_ReadFldpanAttr(const std::string& mode);
int frmma_bo_ChkColumn(const std::string& table, const std::string& column, std::string& module, int& code);
int frmma_bd_get_page(int n, int max_rows, TextList& tables);
int frmma_bd_get_available(int n, int max_rows, const std::string& table);
int frmma_bd_SaveFldpan(const std::string& mode, int n);
int frmma_bd_DeleteFldpan(int n, const std::string& table, const std::string& column);
int frmma_bd_ReadRelations(int n);
int frmma_bd_ReadGeneral(int n);
int frmma_bd_ReplaceSelectCrit(int n, const std::string& table, const std::string& column);
int frmma_bd_Commit();
// Submits the module's generation as a server batch job through the
// server procedure; a design database without it fails as a database error.
int frmma_bd_CallGenerator(int n);
int frmrt_bd_GetRelated(int n, int max_rows, design::ResultArray& related);
int frmrt_bd_SetInclTab(const TextList& tables, design::ResultArray& rows);
// The panel of one column's field of the module whose Related Tables window
// is open ("WOLK_PC_DBOX_BP" when it has none), and five of the dictionary
// values of a column (its data type stays); both commit.
int frmrt_bd_ReadFldpan(int n, const std::string& table, const std::string& column);
int frmrt_bd_ReadFields(const std::string& table, const std::string& column);

// The wrappers: through the middleware switch, with the failure boxes.
void frmma_bs_CallReadFields(int n, const std::string& table, const std::string& column);
void frmma_bs_CallReadFldpan(int n, const std::string& table, const std::string& column);
void frmma_bs_CallSaveFldpan(const std::string& mode, int n);
void frmma_bs_CallDeleteFldpan(int n, const std::string& table, const std::string& column);
void frmma_bs_CallReadRelations(int n);
void frmma_bs_CallGetAvailable(int n, const std::string& table);
void frmma_bs_CallReadGeneral(int n);
void frmma_bs_CallGenerator(int n);

// ---- the Define Form window ----------------------------------------------------

class DefineForm : public appservices::MaintenanceForm {
 public:
  explicit DefineForm(int slot);

  platform::forms::Grid grd_avail{this, "grd_avail"}, grd_incl{this, "grd_incl"};
  platform::forms::Label LabelAvail{this, "LabelAvail"}, LabelIncl{this, "LabelIncl"},
      t_com_surrounding{this, "t_com_surrounding"};
  platform::forms::Panel3D PanelTextAvail{this, "PanelTextAvail"}, PanelTextIncl{this, "PanelTextIncl"},
      PanelGrdAvail{this, "PanelGrdAvail"}, PanelGrdIncl{this, "PanelGrdIncl"}, pan_comm_1{this, "pan_comm_1"},
      pan_comm_2{this, "pan_comm_2"};
  platform::forms::CommandButton ComMove1{this, "ComMove1"}, ComMoveAll1{this, "ComMoveAll1"},
      ComMove2{this, "ComMove2"}, ComMoveAll2{this, "ComMoveAll2"}, ComUp{this, "ComUp"}, ComDown{this, "ComDown"},
      ComAttr{this, "ComAttr"}, ComRelTables{this, "ComRelTables"}, ComGen{this, "ComGen"},
      ComGen_alt{this, "ComGen_alt"}, com_default{this, "com_default"}, com_escape{this, "com_escape"},
      com_show_calling_form{this, "com_show_calling_form"};
  platform::forms::PictureBox picture_hide_buttons{this, "picture_hide_buttons"};

  int Slot() const { return slot_; }
  DefineFormInstance& Inst() { return gVtFrmmaInst.at(static_cast<std::size_t>(slot_)); }

  void LoadLists();
  void ReloadAvailable();
  void FillAvailableGrid();
  void FillIncludedGrid();
  void MoveRows(bool included_out, bool all);
  void MoveUpDown(bool up);
  // Decides which of rows first..last of grd_incl may leave; false refuses
  // the whole move. Kept rows are taken out of the grid.
  bool ChkRemoveColumns(int first, int last, bool move_all, appservices::GridRows& kept);
  // Saves the included list with its field positions (the Save button).
  void Save();
  void SaveIncluded();
  void Generate();
  void RelatedTables();
  void Attributes();
  void ShowCounts();
  void EnableMainMenu();
  void ShowPopupMenu();

 protected:
  void CloseClicked() override;

 private:
  void PrepareFieldRecord(const std::string& mode, const std::string& table, const std::string& column);
  int slot_;
};

void frmma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
DefineForm& frmma_bB(int slot);
// A child window loads: it takes its context from the instance, which is
// disabled.
void frmma_bs_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
// Closes every window and frees every slot (a new start of the builder, tests).
void ResetDefineForms();

// The Related Tables window (modal, one instance).
void frmrt_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
appservices::RelatedTablesForm* frmrt_bB();

// ---- the attribute windows ------------------------------------------------------

struct FieldAttributeState {
  std::string caller_name;
  int caller_instance = 0;
  std::string module, panel, panel_at_opening, table, column, help_title, visibility, visibility_at_opening,
      field_type;
  std::array<std::string, 8> buttons;
  std::string ext_title, ext_button_label;
  std::string button_target, button_type, target_block;
};
extern FieldAttributeState gVtFieldAttr;
extern bool gVbAttrFormLoaded;

class FieldAttributeForm : public platform::forms::Form {
 public:
  FieldAttributeForm();
  platform::forms::Frame frmSelected{this, "frmSelected"}, frmFieldType{this, "frmFieldType"},
      frmForms{this, "frmForms"}, frmComButtons{this, "frmComButtons"};
  platform::forms::Panel3D panTableName{this, "panTableName"}, panColumnName{this, "panColumnName"},
      panColTitle{this, "panColTitle"}, panExtFormTitle{this, "panExtFormTitle"}, panExtBtnLbl{this, "panExtBtnLbl"};
  platform::forms::Label txtTitle{this, "txtTitle"}, lblExtFormTitle{this, "lblExtFormTitle"},
      lblExtBtnLbl{this, "lblExtBtnLbl"};
  platform::forms::TextBox txtHandbookHead{this, "txtHandbookHead"}, txtBorderLabel{this, "txtBorderLabel"},
      txtDescription{this, "txtDescription"};
  platform::forms::OptionButton optKeyField{this, "optKeyField"}, optDisplayOnly{this, "optDisplayOnly"},
      optInput{this, "optInput"};
  platform::forms::CheckBox chkPcVisible{this, "chkPcVisible"};
  platform::forms::ControlArray<platform::forms::OptionButton> optForm{this, "optForm"};
  platform::forms::ControlArray<platform::forms::CheckBox> chkComButton{this, "chkComButton"};
  platform::forms::CommandButton cmdComButtons{this, "cmdComButtons"}, comSave{this, "comSave"},
      comCancel{this, "comCancel"}, com_close{this, "com_close"}, com_help{this, "com_help"},
      com_escape{this, "com_escape"}, com_show_calling_form{this, "com_show_calling_form"},
      com_default{this, "com_default"};

  void LoadAttributes(const std::string& caller, int caller_n);
  void ScreenToData();
  void DataToScreen();
  void SaveAttributes();
  void FormChosen(int index);
  void ButtonTicked(int index);
};

struct ColumnTitleState {
  std::string caller_name;
  int caller_instance = 0;
  std::string module, panel, table, column, title;
};
extern ColumnTitleState gVtColumnTitle;

class ColumnTitleForm : public platform::forms::Form {
 public:
  ColumnTitleForm();
  platform::forms::Frame frmSelected{this, "frmSelected"};
  platform::forms::Panel3D panTableName{this, "panTableName"}, panColumnName{this, "panColumnName"},
      panColTitle{this, "panColTitle"};
  platform::forms::Label txtTitle{this, "txtTitle"};
  platform::forms::TextBox txtHandbookHead{this, "txtHandbookHead"};
  platform::forms::CommandButton comSave{this, "comSave"}, comCancel{this, "comCancel"}, com_close{this, "com_close"},
      com_help{this, "com_help"}, com_escape{this, "com_escape"}, com_show_calling_form{this, "com_show_calling_form"},
      com_default{this, "com_default"};
  void SaveAttributes();
};

void frmam_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
void frmas_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
FieldAttributeForm* frmam_uB();
ColumnTitleForm* frmas_uB();
// The command button finder closes: the chosen button is ticked.
void frmam_us_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);

int frmam_uo_ReadComButton(int n, int button);
int frmam_uo_ReadBuildBlock(int n);
int frmam_uo_ReadPanel(int n);
int frmam_uo_SaveAttributes(const std::string& mode, int n);
int frmas_uo_SaveHandbookHead(int n);

}  // namespace connections
