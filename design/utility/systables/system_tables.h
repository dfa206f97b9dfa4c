// The system table forms of the utility: the Operator form (oprma_mB), the
// Reserved Word form (resma_mB) and the Default Message form (mesma_mB),
// each a modal window of the shared maintenance frame over one table of the
// design database. A table's description (its fields, checks, columns
// written and compared) makes the form, its support module (xxxma_ms_...)
// and, for the one-column keys, its data module (xxxma_mc_...).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace systables {

// A field of a form: its column, label, maximum length, help line and leave
// check ("" none, else the message of a refused value: an empty one, or
// with `allowed` one outside that list).
struct FieldSpec {
  std::string column, label;
  int max_length = 0;
  std::string help, help_label;
  std::string empty_message{};
  bool hidden = false;
  bool upper = false;
  std::vector<std::string> allowed{};
  // Help lines 2 and on, after `help`.
  std::vector<std::string> more_help{};
  // False for a checked field whose focus leaves gVsFieldCheck as it is.
  bool marks_check = true;
};

// The data procedures of a form whose key is not one column.
using GetRecordFn = int (*)(const std::string& read_mode, int n, const std::string& related);
using SaveRecordFn = int (*)(const std::string& form_mode, int n);
using DeleteRecordFn = int (*)(int n);

struct SystemTable {
  std::string form_name, caption, table;
  std::vector<FieldSpec> fields;           // the key fields first
  std::size_t key_count = 1;
  // The function-button flags of the key fields and of the attributes.
  std::string key_func_flags = "YNNNNNNN", attr_func_flags = "NNNNNNNN";
  std::vector<std::string> buffer_columns;  // the buffer lines, in order
  std::vector<std::string> read_columns;    // taken from a found row
  std::vector<std::string> insert_columns;  // without latest_update
  std::vector<std::string> update_columns;
  std::set<std::string> numbers;            // passed as numbers
  // The columns whose VALID flag must be "Y" before a new record is
  // written. A new record sets the flags of its checked attributes to "N"
  // and leaves those of its key as their checks left them.
  std::vector<std::string> insert_checks;
  bool blank_substitution = false;          // an empty value written as one blank
  bool form_title_in_checks = false;        // check boxes titled "Form: " + caption
  std::string help_keyword, guide_topic;
  std::string finder;                       // prefix of the find window ("oprfi")
  std::vector<std::pair<std::string, std::string>> new_record;  // defaults of a new record
  // The columns that a cleared record holds other than empty (latest_update
  // aside).
  std::vector<std::pair<std::string, std::string>> cleared;
  bool today_as_latest_update = false;      // YYMMDD
  std::string cleared_latest_update;
  // The window's own size (twips, with its border and caption).
  int width = 0, height = 0;
  // The form shows the dataset's base language beside the key (Loc_lang).
  bool base_language = false;
  // The Guide Me window leaves the field checks off when it closes.
  bool guide_keeps_skip = false;
  // Without these the one-column data module below reads and writes.
  GetRecordFn get = nullptr;
  SaveRecordFn save = nullptr;
  DeleteRecordFn remove = nullptr;
  // The child-record check of the delete (without it the one-column data
  // module's).
  DeleteRecordFn chk_childs = nullptr;

  const std::string& KeyColumn() const { return fields.front().column; }
};

const SystemTable& OperatorTable();
const SystemTable& ReservedWordTable();
const SystemTable& MessageTable();

class SystemTableForm : public appservices::TemplateForm {
 public:
  SystemTableForm(const SystemTable& spec, appservices::MaintenanceSupport& support);

  // The text box of a column ("bas__" + column).
  platform::forms::TextBox& Field(const std::string& column);

  // The line under the first letter of "Guide Me".
  platform::forms::LineControl Line6{this, "Line6"};

  void ScreenToData() override;
  void DataToScreen() override;
  // Gives the window its own size: the key and attribute frames above, the
  // browse buttons and the command row side by side in the bottom row.
  void LayOutToSize();
  int GetRecordData(const std::string& read_mode, const std::string& related) override;

 protected:
  std::string HelpTopic() const override { return spec_.help_keyword; }
  std::string GuideId() const override { return spec_.guide_topic; }
  std::string RefreshMode() const override { return ""; }
  // The attribute field that the focus entered the attribute area by keeps
  // the focus, for a new record as for a stored one.
  bool StaysInEnteredField(const std::string&) const override { return true; }
  // Written without a closing full stop on these forms.
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user"; }
  std::string UnexpectedWriteError() const override { return "Unexpected error"; }
  std::string FieldCheckTitle() const override;
  // gVsCurrField holds the field key with the instance number right behind
  // it, and every leave of a checked field ends with gVsSkipFieldCheck "Y"
  // (unless a field took the focus meanwhile).
  std::string CurrFieldInstanceSeparator() const override { return ""; }
  bool ChecksEndSkipping() const override { return true; }
  platform::forms::Control& KeyField() override { return Field(spec_.KeyColumn()); }
  platform::forms::Control& FirstAttrField() override { return Field(spec_.fields.at(spec_.key_count).column); }
  // The key fields' text; empty unless every key field holds some.
  std::string KeyText() override;
  std::string FuncCaption(int n) const override;
  void Activated() override;
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  void MarkNewRecord() override;
  bool SaveChecks(const std::string& mode) override;
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  // The child-record check before the delete: the row goes only when the
  // check ran and found no child.
  bool DeleteAllowed() override;
  void OpenFinder(int n) override;
  // The find form closed: the focus goes to the first key field, which
  // leaves an attribute area that the returned key entered.
  void FinderClosed(int n) override;
  // The field checks are on again after the Guide Me window, unless the
  // table's form leaves them as its press set them.
  void GuideClosed() override {
    if (!spec_.guide_keeps_skip) appservices::gVsSkipFieldCheck = "N";
  }

 private:
  const SystemTable& spec_;
  std::vector<std::unique_ptr<platform::forms::Label>> labels_;
  std::vector<std::unique_ptr<platform::forms::Panel3D>> panels_;
  std::vector<std::unique_ptr<platform::forms::TextBox>> boxes_;
  // The Default Message form's base language beside its key.
  std::unique_ptr<platform::forms::Panel3D> pan_loc_lang_;
  std::unique_ptr<platform::forms::TextBox> loc_lang_;
};

// The support module of a form.
appservices::MaintenanceSupport& oprma_ms();
appservices::MaintenanceSupport& resma_ms();

void oprma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
void resma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
void mesma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);

// The data modules: 0 done (outcome in gVsIoStatus), -1 database failure.
int SystemTableGetRecord(const SystemTable& spec, const std::string& read_mode, int n);
int SystemTableSaveRecord(const SystemTable& spec, const std::string& form_mode, int n);
int SystemTableDeleteRecord(const SystemTable& spec, int n);
// These tables have no child records: the check commits and leaves
// gVsIoStatus at "NOT_FOUND      ".
int SystemTableChkChilds(const SystemTable& spec, int n);

int oprma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int oprma_mc_SaveRecord(const std::string& form_mode, int n);
int oprma_mc_DeleteRecord(int n);
int oprma_mc_ChkChilds(int n);
int resma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int resma_mc_SaveRecord(const std::string& form_mode, int n);
int resma_mc_DeleteRecord(int n);
int resma_mc_ChkChilds(int n);

}  // namespace systables
