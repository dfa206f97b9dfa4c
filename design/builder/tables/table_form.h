// The table maintenance form "Table Maintenance" (tabma_mB): one row of
// qvd_libdef_relations, a table of the design dictionary, with its delete
// options. The window is the shared maintenance frame; this unit gives its
// fields and checks (tabma_mB), its support module (tabma_ms_...) and its
// data module (tabma_mc_...).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace appservices {
class DataModule;
}

namespace tables {

inline constexpr const char* kRelations = "qvd_libdef_relations";

// The 33 columns of a row of qvd_libdef_relations in the order of the
// buffers, the reads and the insert.
const std::vector<std::string>& RelationColumns();

class TableForm : public appservices::TemplateForm {
 public:
  TableForm();

  // The label of each field, named after it.
  platform::forms::Label t_bas__table_name{this, "t_bas__table_name"},
      t_bas__comment_text{this, "t_bas__comment_text"}, t_bas__table_name_long{this, "t_bas__table_name_long"},
      t_bas__version{this, "t_bas__version"}, t_bas__cre_date{this, "t_bas__cre_date"},
      t_bas__cre_sign{this, "t_bas__cre_sign"}, t_bas__mod_date{this, "t_bas__mod_date"},
      t_bas__mod_sign{this, "t_bas__mod_sign"}, t_bas__database_name{this, "t_bas__database_name"};
  platform::forms::TextBox bas__table_name{this, "bas__table_name"}, bas__comment_text{this, "bas__comment_text"},
      bas__table_name_long{this, "bas__table_name_long"}, bas__version{this, "bas__version"},
      bas__cre_date{this, "bas__cre_date"}, bas__cre_sign{this, "bas__cre_sign"},
      bas__mod_date{this, "bas__mod_date"}, bas__mod_sign{this, "bas__mod_sign"},
      bas__database_name{this, "bas__database_name"};
  platform::forms::TabStrip tab_attributes{this, "tab_attributes"};
  platform::forms::Frame ext1_frame{this, "ext1_frame"};
  // The column captions of the delete options, left and right.
  platform::forms::Label t_bas__delete_code_09{this, "t_bas__delete_code_09"},
      t_bas__child_table_01{this, "t_bas__child_table_01"}, Label1{this, "Label1"}, Label2{this, "Label2"};
  std::array<platform::forms::ComboBox*, 10> delete_code{};
  std::array<platform::forms::TextBox*, 10> child_table{};
  // The two rows of command buttons in the same place, the one chosen by
  // the builder's options in front: the full row (Close, Save, Delete,
  // Tables, Help, Delete Options) and the reduced one (Tables, Delete
  // Options).
  platform::forms::Panel3D pan_comm_1{this, "pan_comm_1"}, pan_comm_2{this, "pan_comm_2"};
  // The decorative line of the Guide Me panel.
  platform::forms::LineControl guide_line{this, "Line6"};
  platform::forms::CommandButton com_func_2_alt{this, "com_func_2_alt"}, com_ext_1_alt{this, "com_ext_1_alt"};
  // The size and place markers below the client area.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_tl{this, "shape_size_tl"},
      shape_size_tl_called{this, "shape_size_tl_called"};
  platform::forms::CommandButton& com_func_2() { return Func(2); }
  platform::forms::CommandButton& com_ext_1() { return Numbered("com_ext_", 1); }

  void ScreenToData() override;
  void DataToScreen() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  // A view or local workspace row that a match read found is not shown.
  bool ShowsReadRecord() override;
  // The delete-option row (1 .. 10) of the field that had the focus last;
  // 0 when that field is none of them.
  int FocusRow();
  // "Tables...": the Find Table window for the row of the focus.
  void OpenFinder(int n) override;

  // "Y" while the window closes because the session ends, the task list
  // closes the program or the main window closes; set by every close
  // request.
  std::string mVsAppClosing = "N";
  // The step in which a closing window hands back to the window that
  // called it: no caller of this form expects anything.
  void ReturnToCaller(int /*n*/, const std::string& /*caller*/, int /*caller_n*/) {}

 protected:
  std::string HelpTopic() const override { return "mnt_tab_hlp"; }
  std::string GuideId() const override { return "TABLE_PROP"; }
  std::string RefreshMode() const override { return "TABLES"; }
  platform::forms::Control& KeyField() override { return bas__table_name; }
  platform::forms::Control& FirstAttrField() override { return bas__comment_text; }
  platform::forms::Control* FirstFocusField() override { return &bas__table_name; }
  std::string KeyText() override { return bas__table_name.Text(); }
  std::string FuncCaption(int n) const override { return n == 2 ? "Find Table        " : ""; }
  bool ChecksEndSkipping() const override { return true; }
  bool LaterActivationSkipsCheck() const override { return true; }
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  bool AcceptExisting() override;
  void MarkNewRecord() override;
  bool SaveChecks(const std::string& mode) override;
  void CodesBeforeWrite() override;
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;
  bool DeleteAllowed() override;
  std::string CaptionSuffix() const override { return ""; }
  void RestoreCurrentObject() override;
  void KeyAreaEntered() override { AreaButtons(); }
  void AttributesEntered() override { AreaButtons(); }
  void AreaButtons();

 private:
  std::string CheckKey();
  std::string CheckTableNameLong();
  std::string CheckDate(platform::forms::TextBox& box);
  void SetCurrTable(const std::string& name);
  // Turns the tab control to a page (0 attributes, 1 delete options)
  // without moving the focus.
  void ShowPage(int page);
  void AddOptionRow(int row);
  std::string CheckCode(int row);
  std::string CheckChild(int row);
  // The row check of a code box that passed its checks; a refusal is
  // handled here.
  void CodeRowCheck(int row);
  void DefaultCode(int row, bool skipped);
  void AfterLookup();
  void PlaceButtonRows();
  // Puts a field into a 3-D panel "Pan_" + its name in `area`: the field
  // at 45, 45, 90 narrower than the panel and `box_height` high.
  void InPanel(platform::forms::Control& box, platform::forms::Control& area, int left, int top, int width,
               int height, int box_height = 210);
  const SizeMarkers* Markers() const override { return &markers_; }

  SizeMarkers markers_{&shape_size_wh, nullptr, &shape_size_tl, &shape_size_tl_called};
  std::vector<std::unique_ptr<platform::forms::Panel3D>> panels_;

  std::vector<std::unique_ptr<platform::forms::Control>> option_controls_;
  bool deleting_ = false;
  bool finder_closed_ = false;
  bool showing_page_ = false;
};

// The support module of the form.
appservices::MaintenanceSupport& tabma_ms();

void tabma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
// The open routine of the main window's menu items.
void tabma_ms_OpenForm(const appservices::CallingContext& context);
std::string tabma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
// Disables the calling table window (caller "tabma_mB") while a child is
// open; its failures are the caller's only for the documentation windows
// "tabma_m1" ... "tabma_m8".
void tabma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
// The Find Table window hands its chosen table back (callers "tabma_mB"
// and "tabma_mT").
void tabma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
std::string tabma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
// A DATA slot without a window for a caller that deletes a table through
// the data module: its keys are table_name and table_name_long.
int tabma_ms_AddBufferSlot();

// The window of instance n.
TableForm& tabma_mB(int n);

// Where a table is used: the first use found, in the order of the checks.
struct TableUse {
  std::string table = " ", module = " ", panel = " ", referrer = " ", kind = " ", allowed = "N";
};
// The reason line of a refused delete ("" for none).
std::string TableUseReason(const TableUse& use);
// The where-used checks of a dictionary table or view `name`, in their
// order, on the statements of `module`: the first use found (allowed "N"),
// else allowed "Y". The kind of the existence-check and foreign-key uses is
// that of `name` itself, or with `referrer_kind` that of the table or view
// that uses it. 0, or -1 when a query failed (allowed "N", rolled back).
int WhereUsed(appservices::DataModule& module, const std::string& name, bool referrer_kind, TableUse& use);

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int tabma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int tabma_mc_SaveRecord(const std::string& form_mode, int n);
int tabma_mc_CreateTable(const std::string& form_mode, int n);
// The row check of a delete option (row "01" .. "10"): 0 with the word " "
// when the row is accepted; -1 with "CHILD ITSELF", "NOT FOUND",
// "NO CONNECTION" or "ALREADY USED" when it is refused (or with " " when a
// commit failed). Reads the table and the other rows from DATA.
int tabma_mc_ChkChildTable(int n, std::string& word, const std::string& delete_code, const std::string& child_table,
                           const std::string& row);
int tabma_mc_ChkDel(int n, TableUse& use);
int tabma_mc_DeleteRecord(int n);
int tabma_mc_DropTable(int n);
// The name of a table's prototype table: table_name_long when it is not
// blank, else the table name in small letters.
std::string PrototypeTableName(const std::string& table_name, const std::string& table_name_long);

}  // namespace tables
