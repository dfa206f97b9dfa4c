// What the design-module forms share: the window of one design module's row
// of qvd_screen_general (the master-table form "Maintain M TAB" and the
// select-table form "Maintain S TAB") with its documentation window. A
// family table gives what sets one form apart (names, building blocks,
// columns, cleared values and defaults, help, data procedures); a form adds
// its own fields and checks.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace mtab {

struct DocWindows;

// The help of a field: its title and up to seven lines.
struct FieldHelp {
  std::string control;
  std::string label;
  std::array<std::string, 7> help;
};

// What one family of design-module forms is made of.
struct FormFamily {
  std::string prefix;          // "mtbma": the forms are <prefix>_mB and <prefix>_m1
  std::string caption;         // "Maintain M TAB"
  std::string called_caption;  // after a calling window's caption: ", (Maintain MTAB)"
  std::string help_topic, doc_help_topic, guide_id;
  // The building blocks the form edits; a new module gets the first.
  std::vector<std::string> blocks;
  // Shown in the key field after a new module was saved.
  std::string guidance;
  // The caller name with which the key field then opens the Define Form
  // window on the new module ("NEW_MTAB_MODULE").
  std::string define_form_caller;
  std::string find_table_caption;  // the popup item of the look-up button
  // The record popup's first extended-form item while the attributes are
  // edited (it presses com_ext_1); empty: not offered.
  std::string popup_documentation;
  // The columns of qvd_screen_general that the buffers hold.
  const std::vector<std::string>& (*columns)();
  // Beside the number columns that every family clears to "0": the
  // family's own (all others are cleared empty, latest_update to its date).
  std::vector<std::string> zero_columns;
  // A new module's values of the family's own, set before those that every
  // family sets: "%TODAY%" is today as YYMMDD, "%SHORTDATE%" today in the
  // workstation's order (left as it is without one); each also marks its
  // column valid.
  std::vector<std::pair<std::string, std::string>> defaults;
  // The family's own columns that the change test compares and the undo
  // puts back, beside the shared attribute fields and the documentation.
  std::vector<std::string> edited;
  // Columns shown as check boxes: stored "Y"/"N", held "-1"/"0".
  std::vector<std::string> check_boxes;
  // The help of the short name, the base table and the family's own fields
  // (the other shared fields have one help in every family).
  std::vector<FieldHelp> help;
  // The data procedures.
  appservices::MaintenanceSupport& (*support)();
  DocWindows& (*docs)();
  int (*get_record)(const std::string& read_mode, int n, const std::string& related);
  int (*find_short_name)(const std::string& short_name, std::string& module);
  int (*save_record)(const std::string& mode, int n);
  int (*delete_record)(int n);
  int (*chk_del)(int n, std::string& referencing, std::string& allowed);
  // The family's opener, which also lets the focused field skip its check.
  void (*open_form)(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                    platform::forms::Form* caller_form);
  // The family's function-button procedures, by form kind (0 the form, 1
  // its documentation window).
  void (*enable_func_buttons)(platform::forms::Form& form, int n, int kind);
  void (*do_function)(int n, int kind);
  // The family's read by form kind: for the documentation window the
  // window's lines go into its calling instance's DATA first and are shown
  // again after a successful read.
  void (*call_get_record)(const std::string& read_mode, int n, const std::string& related, int kind);
};

// The window of a design module.
class DesignModuleForm : public appservices::TemplateForm {
 public:
  explicit DesignModuleForm(const FormFamily& family);

  const FormFamily& Family() const { return family_; }

  platform::forms::Label t_bas__module_name{this, "t_bas__module_name"}, t_description{this, "t_description"},
      t_programmer_sign{this, "t_programmer_sign"}, t_programmer_date{this, "t_programmer_date"},
      t_pc_shortname{this, "t_pc_shortname"}, t_table_name{this, "t_table_name"},
      t_screen_heading{this, "t_screen_heading"}, t_program_name{this, "t_program_name"},
      t_design_version{this, "t_design_version"};
  platform::forms::TextBox bas__module_name{this, "bas__module_name"}, bas__description{this, "bas__description"},
      bas__programmer_sign{this, "bas__programmer_sign"}, bas__programmer_date{this, "bas__programmer_date"},
      bas__pc_shortname{this, "bas__pc_shortname"}, bas__table_name{this, "bas__table_name"},
      bas__screen_heading{this, "bas__screen_heading"}, bas__program_name{this, "bas__program_name"},
      SR01_comment_text{this, "SR01_comment_text"}, bas__design_version{this, "bas__design_version"};
  platform::forms::Panel3D pan_comm_1{this, "pan_comm_1"};
  platform::forms::CommandButton com_ext_1_alt{this, "com_ext_1_alt"};
  platform::forms::CommandButton& com_ext_1 = Numbered("com_ext_", 1);

  // "Y" after a save inserted a new module, until the key field showed the
  // guidance.
  std::string mVsNewModuleSaved = "N";

  void ScreenToData() override;
  void DataToScreen() override;
  void TranslateAfterRead() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  void OpenFinder(int n) override;
  // A function button shows the enabled or the disabled picture of its
  // state.
  void FuncButtonSet(int n, bool on) override;
  bool CurrFieldNamesInstance() const override { return true; }
  bool LaterActivationSkipsCheck() const override { return true; }
  bool ChecksEndSkipping() const override { return true; }
  bool FinderCloseRunsActivation() const override { return true; }
  // Check boxes to their stored codes ("-1" is "Y", "0" is "N").
  void PreWrite();
  void OpenDocumentation(int extension);
  // Gives `c` the focus; a control that cannot take it is left as it is.
  static void TryFocus(platform::forms::Control& c);

 protected:
  // The mouse moving over the window or its frames shows its status text
  // again.
  void MovedOverStatus() override;
  std::string HelpTopic() const override { return family_.help_topic; }
  std::string GuideId() const override { return family_.guide_id; }
  void OpenInPlaceOfLoadedAlone() override { family_.open_form("", 0, LoadedAloneContext(), this); }
  std::string RefreshMode() const override { return "MODULE"; }
  platform::forms::Control& KeyField() override { return bas__module_name; }
  platform::forms::Control& FirstAttrField() override { return bas__description; }
  std::string KeyText() override { return bas__module_name.Text(); }
  std::string FuncCaption(int n) const override { return n == 1 ? family_.find_table_caption : ""; }
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  bool AcceptExisting() override;
  bool SaveChecks(const std::string& mode) override;
  void RelatedRowRead(const std::string& lookup_table) override;
  void ReadRelatedAfterFind(const std::string& lookup_table) override;
  std::vector<CaptionText> CaptionTexts() override {
    return {{&bas__screen_heading, "Window Title", bas__screen_heading.Text()}};
  }
  void CodesBeforeWrite() override { PreWrite(); }
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;
  bool DeleteAllowed() override;
  std::string CaptionSuffix() const override { return ""; }
  // A design module's window may be maximised.
  bool StaysMaximised() const override { return true; }
  // A later activation makes the window's module current again; the first
  // leaves the current module to the area the window enters.
  void RestoreCurrentObject() override;
  bool ActivateSetsToolbar() const override { return appservices::gVsFirstActivate != "Y"; }
  void KeyAreaEntered() override;
  void AttributesEntered() override;
  // The first activation makes the key field the field that last got the
  // focus.
  platform::forms::Control* FirstFocusField() override { return &bas__module_name; }
  // A press of the look-up button names the base table's dictionary row as
  // the one to read back, also when the button lets nothing open.
  void FunctionClicked(int n) override;
  void AfterBrowse() override;
  std::string DeleteQuestion() const override;
  bool BeepsBeforeDeleteQuestion() const override { return true; }
  bool StaysInEnteredField(const std::string&) const override { return true; }
  void PopupItems() override;
  bool HelpTopicAnywhere() const override { return true; }

  // ---- what a form of the family adds ----------------------------------------
  // The text boxes and check boxes besides the shared ones, with their DATA
  // keys.
  virtual std::vector<std::pair<platform::forms::TextBox*, appservices::BufferKey>> ExtraTextFields() { return {}; }
  virtual std::vector<std::pair<platform::forms::CheckBox*, std::string>> CheckBoxes() = 0;
  // True when a check box shown from a buffer text takes any whole number
  // (0 clears, any other ticks) before "-1" and "0" are looked at; else
  // only "-1" and "0" set it. Other texts leave the box as it was.
  virtual bool CheckBoxTakesAnyNumber() const { return false; }
  // True when the base table's comment and the version reach the screen
  // and DATA after the check boxes (else after the other text boxes,
  // before the check boxes).
  virtual bool DisplayFieldsLast() const { return false; }
  // True when entering the attribute area from a field sets the function
  // buttons again by the new mode; else they stay as the field's entry set
  // them, in the key area's mode, until another field gets the focus.
  virtual bool FuncButtonsFollowAttributeEntry() const { return true; }
  // True when a module of another building block, refused at an entry
  // from a field, leaves the entry-from-a-field flag set, so that the next
  // entry by the attributes button leaves the focus where it is; else the
  // refusal clears it.
  virtual bool RefusalKeepsFieldEntry() const { return false; }
  // The fields that an existing module keeps as stored (the base table
  // among them).
  virtual std::vector<platform::forms::Control*> KeptOnUpdate() = 0;
  // The check of the base table on leaving its field.
  virtual std::string CheckTableName() = 0;
  // The field's rules with its help from the family table and the
  // look-up button allowed.
  appservices::FieldRules Rules(platform::forms::Control& control);
  // The module (and building block) the builder works on, kept in DATA.
  void MakeCurrent(const std::string& module, const std::string& block);
  void FoldCase(platform::forms::TextBox& box, bool upper);

 private:
  std::string CheckModuleName();
  std::string CheckShortName();
  std::string CheckDate();
  std::vector<std::pair<platform::forms::TextBox*, appservices::BufferKey>> TextFields();
  std::vector<std::pair<platform::forms::TextBox*, appservices::BufferKey>> DisplayFields();

  const FormFamily& family_;
  std::string refused_short_name_;
  bool key_entered_in_key_area_ = false;
  bool deleting_ = false;
  bool hide_read_ = false;
};

// The support procedures a family shares, by its table.
void DesignModuleDisableForm(const FormFamily& family, const std::string& child, int child_n,
                             const std::string& caller, int caller_n);
void DesignModuleReturnFromFind(const FormFamily& family, const std::string& child, int child_n,
                                const std::string& caller, int caller_n);
// The support module of a family: its windows made by `make`, registered
// as a caller of the finders.
appservices::MaintenanceSupport* NewDesignModuleSupport(const FormFamily& family,
                                                         std::vector<appservices::BufferKeySpec> keys,
                                                         appservices::MaintenanceSupport::Factory make);
DesignModuleForm& DesignModuleWindow(const FormFamily& family, int n);
// The procedures a family's two windows share, by form kind: 0 is the
// module's window `n`, 1 the documentation window `n`, whose calling
// window's instance gives the state and the DATA.
// A read for the window; a documentation window's lines go into DATA
// first and are shown again after the read found its row.
void DesignModuleCallGetRecord(const FormFamily& family, const std::string& read_mode, int n,
                               const std::string& related, int kind);
// Sets the function buttons of `form` by the focused field's flags and the
// owning instance's modes.
void DesignModuleEnableFuncButtons(const FormFamily& family, platform::forms::Form& form, int n, int kind);
// Carries out the function button gVsButtonAction names: FUNC_1 opens the
// table finder when the button is allowed; the screen goes into DATA first.
void DesignModuleDoFunction(const FormFamily& family, int n, int kind);

// The picture of function button n (1 to 8) in its enabled or disabled
// state, as the picture-holder form keeps it ("com_func_1_enabled" ...).
platform::forms::Picture FuncButtonPicture(int n, bool on);

// ---- the documentation window ----------------------------------------------------

class DocWindow : public platform::forms::Form {
 public:
  explicit DocWindow(DocWindows& owner);

  platform::forms::Frame attr_frame{this, "attr_frame"};
  platform::forms::Label t_bas__handbook_text_1{this, "t_bas__handbook_text_1"};
  std::array<platform::forms::TextBox*, 7> line{};
  platform::forms::CommandButton com_return_value{this, "com_return_value"}, com_skip_value{this, "com_skip_value"},
      com_escape{this, "com_escape"}, com_default{this, "com_default"},
      com_show_calling_form{this, "com_show_calling_form"}, com_ok{this, "com_ok"}, com_undo{this, "com_undo"},
      com_help{this, "com_help"};
  std::array<platform::forms::CommandButton*, 8> func{};
  platform::forms::PictureBox picture_hide_buttons{this, "picture_hide_buttons"};
  // The window's size and place markers: the client area's width and
  // height, and the offset from the calling window.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_tl{this, "shape_size_tl"};

  int N() const;
  // "Y" while the window closes with the whole application.
  std::string closing_with_application = "N";

 private:
  const FormFamily& Family() const;
  void OnLoad();
  void OnActivate();
  void OnUnload();
  void LineFocus(int i);
  void Ok();
  void Cancel();
  void Undo();
  // The window's status text in the main window's panel; a mode other than
  // "all" shows nothing.
  void ShowStatusText(const std::string& mode, int w);
  void ShowStatus();
  // The popup of the window's function buttons.
  void FuncButtonMenu(int w);

  DocWindows& owner_;
  std::vector<std::unique_ptr<platform::forms::Control>> owned_;
};

// One window's state.
struct DocWindowState {
  int InUse = 0;
  int CallerIndex = 0;
  int Minimised = 0;
  std::string StatusText;
};

// The documentation windows of a family.
struct DocWindows {
  explicit DocWindows(const FormFamily& f) : family(f) {}
  const FormFamily& family;
  std::vector<std::unique_ptr<DocWindow>> forms;
  std::vector<DocWindowState> state;
  std::vector<platform::forms::Control*> focus;
  std::vector<std::string> save;
  void Reset();
};

// The documentation window procedures, by the family's windows.
void DocOpenForm(DocWindows& docs, int caller_index, const std::string& caller_caption,
                 platform::forms::Form* caller_form);
void DocDataToScreen(DocWindows& docs, int w, int c);
void DocScreenToData(DocWindows& docs, int w, int c);
std::string DocGetBufferValue(DocWindows& docs, const std::string& buffer, const std::string& table,
                              const std::string& column, int w);
std::string DocSetBufferValue(DocWindows& docs, const std::string& buffer, const std::string& table,
                              const std::string& column, int w, const std::string& value);

}  // namespace mtab
