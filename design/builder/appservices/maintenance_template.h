// The record maintenance form of the builder's design-module parts (command
// buttons, selection criteria, messages, connections): one frame shared by
// every such form.
//
// - MaintenanceSupport is a form's support module: the instance arrays (one
//   slot per open window, the lowest free slot reused, the arrays grown by
//   one when every slot is in use and created anew when none is), the four
//   record buffers of each instance and the opener hand-over.
// - TemplateForm is the window: key area and attribute area, the modes
//   SHOW / INSERT / UPDATE, captions with the instance number and cascading,
//   the main window's record menus, popup menu and status text, the field
//   focus protocol (help lines, checks on leaving, the skip-check rule and
//   the waiting menu command), the record commands and the finder hand-over.
//   A concrete form gives its fields, its buffer keys and its data calls.
//
// The state words of the frame are process-wide, as the forms share them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/record_buffer.h"
#include "platform/forms/controls.h"

namespace appservices {

// --- state words of the frame ----------------------------------------------
extern std::string gVsOpeningForm;   // "Y" while an OpenForm runs
extern std::string gVsOpenerName;
// The key an opener name carries between its first two "/" ("DM_DETAILS/01/"
// gives "01"), in upper case; "" when the name holds no "/".
std::string OpenerKey(const std::string& opener);
extern int gViOpenerIndx;
extern int gViNewIndx;
extern std::string gVsOpenerCaption;  // caller caption or "WOLK_TOP_MENU"
extern platform::forms::Form* gVoOpenerForm;
extern std::string gVsFirstActivate;
extern std::string gVsCurrField;
// The focused field's text (a check box's "True" or "False") when it got
// the focus: a refused value is put back to it.
extern std::string gVsFocusFieldValue;
// The same value under the other windows' names for it.
extern std::string& gVsFieldValueAtFocus;
extern std::string gVsEnterFromField;
// The same flag under the column form's name for it: "Y" while an attribute
// field's entry opens the record area.
extern std::string& gVsAttrEntryByField;
// And under the system table forms' name for it.
extern std::string& gVsEditFromField;
// And under the design-module forms' name for it.
extern std::string& gVsFocusFromField;
// And under the foreign key window's name for it: "Y" while the focus
// arriving on one of its lists opens the attribute area.
extern std::string& gVsAttrFieldFocus;
// And under the system table forms' name for it.
extern std::string& gVsFieldEntryValue;
// And under the builder's shared name for it, which the local workspace
// field form reads.
extern std::string& gVsFocusValue;
// And under the dictionary table window's name for it: a refused value is
// replaced by it.
extern std::string& gVsFieldOldText;

// The text at focus and the entry by focus under the view window's names
// for them.
extern std::string& gVsFocusText;
extern std::string& gVsAttrByFocus;
// The entry by focus under the design-module window's name for it: "Y"
// while an attribute field's entry opens the record area.
extern std::string& gVsAttrFromField;

extern std::string gVsButtonAction;  // "FIRST" .. "LAST", "FUNC_1" .. "FUNC_8"
extern std::string gVsFuncEnabled1, gVsFuncEnabled2, gVsFuncEnabled3, gVsFuncEnabled4, gVsFuncEnabled5,
    gVsFuncEnabled6, gVsFuncEnabled7, gVsFuncEnabled8;
extern std::string gVsFindOk;
extern std::string gVsFindReturned;
extern std::string gVsFindClosed;
// The same flag under the design-module windows' name for it: "Y" when a
// find window has just closed.
extern std::string& gVsFindJustClosed;
extern std::string gVsCloseClicked;
extern std::string gVsReadIntoCurr;

// gVsFuncEnabled1 .. gVsFuncEnabled8 by number (1 to 8).
std::string& FuncEnabled(int n);

// The IoStatus words (15 characters each).
inline constexpr const char* kIoSuccess = "SUCCESSFUL_I/O ";
inline constexpr const char* kIoNotFound = "NOT_FOUND      ";
inline constexpr const char* kIoEndOfFile = "END_OF_FILE    ";
inline constexpr const char* kIoOdbcError = "ODBC_UNEXPERROR";
// Set by a data module whose conditional update found the stored row
// changed since it was read.
inline constexpr const char* kIoChanged = "CHANGED_RECORD ";

// The client area of a maintenance form without the row of command
// buttons, and the height of that row.
inline constexpr int kClientWidth = 7200, kClientHeight = 3720, kButtonRow = 480;

// A field with its caption on its left, in `area`: the label `label_width`
// wide and 240 high about the field's middle, the field 30 twips after it.
struct PlacedField {
  platform::forms::Label* label;
  platform::forms::Control* box;
  const char* caption;
  platform::forms::Control* area;
  int left, top, label_width, width, height;
};
void PlaceFields(const std::vector<PlacedField>& fields);

// The status texts of the three states.
inline constexpr const char* kStatusKeyArea =
    "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record";
inline constexpr const char* kStatusInsert = "  Edit record attributes (Insert mode)";
inline constexpr const char* kStatusUpdate = "  Edit record attributes (Update mode)";

// One window's state: its values.
struct FormInstanceValues {
  bool InUse = false;
  std::string CallerName;
  int CallerIndex = 0;
  int Minimised = 0;
  std::array<std::string, 9> FuncMode;  // FuncMode1 .. FuncMode8 at 1 .. 8
  std::string StatusText;
  std::string FormMode = "SHOW";
  std::string FocusArea = "KEY";
  std::string LookupTable;
};

// One window's state, with its values also under the names the view and
// the explorer windows give them. Each of those names is the same value as
// its field; a copy copies the values only, and its names stay its own.
struct FormInstanceState : FormInstanceValues {
  FormInstanceState() = default;
  FormInstanceState(const FormInstanceState& other) : FormInstanceValues(other) {}
  FormInstanceState& operator=(const FormInstanceState& other) {
    FormInstanceValues::operator=(other);
    return *this;
  }
  ~FormInstanceState() = default;

  int& CallerIndx = CallerIndex;
  std::string& Mode = FormMode;
  std::string& Area = FocusArea;
  std::string& FuncMode1 = FuncMode[1];
  std::string& FuncMode2 = FuncMode[2];
  std::string& FuncMode3 = FuncMode[3];
  std::string& FuncMode4 = FuncMode[4];
  std::string& FuncMode5 = FuncMode[5];
  std::string& FuncMode6 = FuncMode[6];
  std::string& FuncMode7 = FuncMode[7];
  std::string& FuncMode8 = FuncMode[8];
};

// A key of a form's buffers and the buffers that hold it ("D", "S", "C",
// "V" letters).
struct BufferKeySpec {
  std::string table, column, buffers;
};

class TemplateForm;

// The procedures a finder calls on the window that opened it: DisableForm
// while the finder loads, ReturnFromFind while it unloads, both with (finder
// name, finder instance, caller name, caller instance). A form registers
// them under its window name; finders look them up by the exact name.
struct FindCaller {
  std::function<void(const std::string&, int, const std::string&, int)> disable_form, return_from_find;
};
void RegisterFindCaller(const std::string& caller_name, FindCaller procedures);
const FindCaller* FindCallerOf(const std::string& caller_name);

// How a data procedure is called: with the hourglass around the call or
// leaving the pointer to the caller, and whether the middleware word
// "OTHER" counts as a call that did nothing or as a failed call.
struct DataCallRule {
  bool hourglass = true;
  bool other_succeeds = true;
};

// Calls a data procedure with the hourglass showing, through the middleware
// switch: "ODBC" runs `call`, "OTHER" counts as success, any other word as
// failure (`rule` may change both). A failure shows "Call to <name> failed"
// (with `stop` after it) and the error text and
// sets gVsIoStatus to "UNEXP_ERROR". Returns the call's result (0 success).
int CallDataProcedure(const std::string& name, const std::function<int()>& call, const std::string& stop = "",
                      DataCallRule rule = {});

// A text of a window that becomes the caption of a generated form or
// control: the field that holds it, the field's name and the text.
struct CaptionText {
  platform::forms::Control* field;
  std::string name;
  std::string text;
};
// False after the refusal of the first of `texts` that holds a line break
// was shown (beep, exclamation icon, app title) and the focus put on its
// field; true when none does.
bool CaptionTextsAccepted(const std::vector<CaptionText>& texts);

// A form's support module: its instance arrays and buffers.
class MaintenanceSupport {
 public:
  using Factory = std::function<std::unique_ptr<TemplateForm>()>;
  MaintenanceSupport(std::string form_name, std::vector<BufferKeySpec> keys, Factory make);

  const std::string& FormName() const { return form_name_; }
  // A modal form (the utility's): one instance, shown modally over the
  // window that opened it, with its own caption; OpenForm returns when it
  // has closed.
  bool Modal() const { return modal_; }
  void SetModal(bool modal) { modal_ = modal; }
  // A dialog: one instance, a window of its own shown modally over the
  // window that opened it, which waits until it has closed; captioned,
  // placed and laid out as the builder's other maintenance windows.
  bool Dialog() const { return dialog_; }
  void SetDialog(bool dialog) { dialog_ = dialog; }
  // Shown modally, as a window of its own: a modal form or a dialog.
  bool ShownModal() const { return modal_ || dialog_; }
  // A reused slot keeps its state but for the in-use and minimised flags
  // and the caller until the window's load and first activation set it; a
  // new slot starts with empty words. Without it every slot starts anew.
  bool SlotKeepsState() const { return slot_keeps_state_; }
  void SetSlotKeepsState(bool keeps) { slot_keeps_state_ = keeps; }

  // A step of every opening before a slot is taken (a read that each
  // instance needs): false leaves the opening with no slot taken and no
  // window shown. Also run for a window loaded without the support module.
  void SetBeforeOpen(std::function<bool()> step) { before_open_ = std::move(step); }

  // Opens a window for the caller in the first free slot.
  void OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                platform::forms::Form* caller_form);
  // grow 1: the arrays are created (slot 0) or grown to the slot; then the
  // slot's state and buffers are set up and its window shown.
  void ShowForm(int grow, int slot, const std::string& caller_name, int caller_index,
                const std::string& caller_caption, platform::forms::Form* caller_form);

  // ShowForm without the window: the arrays sized for the slot, the slot's
  // state in use and its buffers built with empty values.
  void PrepareSlot(int grow, int slot, const std::string& caller_name, int caller_index);

  // A DATA buffer with `keys` and no window, for a caller that works with
  // the data module alone: the slot past the instances (1 before any),
  // taken again by the next call; the other buffers stay empty.
  int AddDataSlot(const std::vector<BufferKey>& keys);

  std::string GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                             int n);
  std::string SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                             int n, const std::string& value);

  // The arrays, indexed by instance number.
  std::vector<std::unique_ptr<TemplateForm>> mVoForms;
  std::vector<FormInstanceState> mVtFormState;
  std::vector<platform::forms::Control*> mVoLastFocus;
  // The same array under the system table forms' name: the field of each
  // instance that had the focus last.
  std::vector<platform::forms::Control*>& gVoLastField = mVoLastFocus;
  std::vector<RecordBuffers> mVtBuffers;  // DATA, SAVE, CURR, VALID of each instance

  FormInstanceState& State(int n) { return mVtFormState.at(static_cast<std::size_t>(n)); }
  // The windows that are open.
  std::vector<TemplateForm*> OpenWindows() const;
  // Drops every instance (a new start of the builder, tests).
  void Reset();

 private:
  std::string form_name_;
  std::vector<BufferKeySpec> keys_;
  Factory make_;
  bool modal_ = false;
  bool dialog_ = false;
  bool slot_keeps_state_ = false;
  std::function<bool()> before_open_;
};

// A field of a maintenance form and how its focus events behave.
struct FieldRules {
  platform::forms::Control* control = nullptr;
  std::string help_label;
  std::array<std::string, 7> help;  // lines 1 .. 7
  // The help lines at the focus, when a line follows what is open at that
  // moment (else help); set with the other lines, before the entry goes on.
  std::function<std::array<std::string, 7>()> help_now;
  bool empties_pending = true;
  bool key_field = false;
  std::string func_flags = "NNNNNNNN";  // gVsFuncEnabled1 .. 8
  std::string lookup_table;             // LookupTable while the field has the focus
  // True when the field's look-up table replaces the instance's also when
  // the field has none (else a field without one keeps the last).
  bool own_lookup_table = false;
  // The check on leaving: the message of a refused value, empty when the
  // value passes. Without one the field is not checked.
  std::function<std::string()> check;
  // False for a checked field whose focus leaves gVsFieldCheck alone: menu
  // commands then act at once while it has the focus.
  bool marks_check = true;
  BufferKey valid;          // the VALID entry of a checked field
  bool refocus_on_fail = false;
  // Runs after a refusal has put the old value back, before the focus
  // returns (a form with pages shows the field's page).
  std::function<void()> on_refuse;
  // The function-button flags at the focus, when they follow the field's
  // value (else func_flags).
  std::function<std::string()> func_flags_now;
  // A step of the leave after the check (also when it was skipped, told by
  // the argument) and before the waiting command.
  std::function<void(bool skipped)> after_check;
};

// The window of a maintenance form.
class TemplateForm : public MaintenanceForm {
 public:
  // `command_row` names the panel of Help, Delete, Save and Close.
  TemplateForm(std::string name, std::string caption, MaintenanceSupport& support,
               const std::string& command_row = "pan_comm");

  // The instance number kept in Tag.
  int N() const;
  MaintenanceSupport& Support() { return support_; }
  FormInstanceState& State() { return support_.State(N()); }
  std::string Get(const std::string& buffer, const std::string& table, const std::string& column) {
    return support_.GetBufferValue(buffer, table, column, N());
  }
  void Set(const std::string& buffer, const std::string& table, const std::string& column,
           const std::string& value) {
    support_.SetBufferValue(buffer, table, column, N(), value);
  }

  // Template controls beside those of every maintenance form.
  platform::forms::Frame key_frame{this, "key_frame"}, attr_frame{this, "attr_frame"};
  platform::forms::Panel3D pan_browse{this, "pan_browse"}, pan_comm{this, "pan_comm"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  platform::forms::CommandButton com_default{this, "com_default"}, com_escape{this, "com_escape"},
      com_show_calling_form{this, "com_show_calling_form"};
  platform::forms::PictureBox picture_hide_buttons{this, "picture_hide_buttons"};
  platform::forms::CommandButton& Func(int n);

  // ---- form procedures of the frame ----------------------------------------
  void KeyPos();
  virtual void EditAttributes();
  void BrowseRecord();
  // True when the user chose to stay in the attribute area.
  bool ChkLeaveAttributes();
  bool ChkChanged();
  void UndoRecord();
  void SetMenus();
  void ShowPopupMenu();
  // The same popup under the column window's name for it; n is the
  // window's own instance, which the popup serves.
  void SetPopupMenu(int n);
  // A press of the right button on `frame` shows the record popup menu.
  void PopupOnRightPress(platform::forms::Frame& frame);
  // The right button on the window or one of its frames.
  void RightPress(int button);
  void RestoreStatusText(const std::string& mode);
  // The same under the column and design-module windows' name for it: the
  // status text of instance n back in the main window's panel, for the
  // scope "all" only.
  void ShowStatusText(const std::string& scope, int n);
  void ShowStatus();
  void PutStatus();
  void Save();
  void Delete();
  void Default();
  void Help();
  void Guide();
  // Function button n (its Click).
  void FunctionButton(int n);
  // Brings the record back after a finder returned (the Activate steps);
  // `later` for every activation but the window's first.
  void ActivateSteps(bool later = true);
  // The window again takes input and the focus (a failure to take it is
  // ignored) and shows DATA: the last step of a finder's return.
  void BackFromFinder();

  // ---- what the support module does for its window --------------------------
  virtual void ScreenToData() = 0;
  virtual void DataToScreen() = 0;
  // Stored codes to screen values after a successful read, in DATA (or CURR
  // while gVsReadIntoCurr is "Y").
  virtual void TranslateAfterRead() {}
  // False when a record that was read stays in DATA without being shown
  // (a row the window does not maintain).
  virtual bool ShowsReadRecord() { return true; }
  virtual int GetRecordData(const std::string& read_mode, const std::string& related) = 0;
  // Reads through the data module and reports the outcome (kind 0 = this
  // window moves its controls to and from DATA).
  void CallGetRecord(const std::string& read_mode, const std::string& related, int kind = 0);
  void EnableFuncButtons();
  // Opens the finder of a function button (gVsButtonAction).
  void DoFunction();
  // A function button was clicked (by the mouse, a key or the popup),
  // before its function runs.
  virtual void FunctionClicked(int /*n*/) {}
  virtual void OpenFinder(int /*n*/) {}
  // After function button n was enabled (`on`) or disabled as the focused
  // field allows.
  virtual void FuncButtonSet(int /*n*/, bool /*on*/) {}
  // After function button n opened a window that has closed again and the
  // activation steps ran.
  virtual void FinderClosed(int /*n*/) {}
  // True when a function button's window that has closed runs the window's
  // whole activation (its current object and toolbar too), not only its
  // steps after those.
  virtual bool FinderCloseRunsActivation() const { return false; }
  // The last step of a function button's click, after its window closed
  // and the activation steps ran.
  virtual void FunctionEnded(int /*n*/) {}
  // After the Guide Me window has closed.
  virtual void GuideClosed() {}

 protected:
  // ---- what a concrete form gives -------------------------------------------
  virtual std::string HelpTopic() const = 0;   // "mnt_cmd_btn"
  virtual std::string GuideId() const = 0;     // "COM_BUTTON"
  virtual std::string RefreshMode() const = 0; // "BUTTONS"
  virtual platform::forms::Control& KeyField() = 0;
  virtual platform::forms::Control& FirstAttrField() = 0;
  virtual std::string KeyText() = 0;
  virtual std::string FuncCaption(int n) const = 0;
  // Columns (table, column) that ChkChanged compares and UndoRecord puts
  // back, but for those that UndoKeeps names, which the undo leaves as the
  // screen shows them; the columns copied to SAVE on entering the
  // attributes; the columns the save compares with the stored row.
  virtual std::vector<BufferKey> MaintainedColumns() const = 0;
  virtual std::vector<BufferKey> UndoKeeps() const { return {}; }
  virtual std::vector<BufferKey> SaveCopyColumns() const = 0;
  virtual std::vector<BufferKey> ChangedByOtherColumns() const = 0;
  virtual void ClearData() = 0;
  // A new record's step between its clearing and its defaults.
  virtual void NewRecordCleared() {}
  virtual void SetDefaults() = 0;
  virtual void KeepKey() = 0;
  virtual void RestoreKey() = 0;
  // The acceptance test of an existing record: false after the refusal was
  // shown (the focus is on the key field).
  virtual bool AcceptExisting() { return true; }
  // The acceptance test of a new record, before the mode is set: false
  // after the refusal was shown (the window stays in the key area).
  virtual bool AcceptNew() { return true; }
  // The last step before the attribute area is entered, with the mode set
  // and the record read or cleared: false after a refusal was shown, and
  // the window goes back to mode "SHOW" in the key area.
  virtual bool ReadyForAttributes() { return true; }
  // Marks a new record's mandatory fields not yet valid.
  virtual void MarkNewRecord() {}
  using CaptionText = appservices::CaptionText;
  // The window's caption texts as its fields hold them: a save is refused
  // while one of them holds a line break.
  virtual std::vector<CaptionText> CaptionTexts() { return {}; }
  // The save checks; false after the message was shown.
  virtual bool SaveChecks(const std::string& mode) = 0;
  // True for a form whose save runs its checks in every mode, the key
  // area's too, before the mode decides: then only "INSERT" and "UPDATE"
  // go on, and any other mode ends the save without a message.
  virtual bool ChecksBeforeMode() const { return false; }
  // False for a form whose save checks read the fields as they were last
  // taken in, in this mode: its checks then take the fields in themselves.
  virtual bool FieldsInBeforeChecks(const std::string& /*mode*/) const { return true; }
  // Stored codes from the screen forms, just before a write.
  virtual void CodesBeforeWrite() {}
  virtual int SaveRecordData(const std::string& mode) = 0;
  virtual int DeleteRecordData() = 0;
  // Asks the manager to refresh the detail branch of the form.
  virtual void RefreshManager();
  // The delete's where-used check, after the question, with DATA taken from
  // the screen: false after the refusal was shown (nothing is deleted).
  virtual bool DeleteAllowed() { return true; }
  // The window's size and place markers, for a window that takes its client
  // area and its place from them (none: the frame's own size and place).
  struct SizeMarkers {
    platform::forms::Shape* wh;         // its Width the client width, its Top the client height
    // Its Top the client height with the row of command buttons; none for
    // a window whose rows lie inside the client area.
    platform::forms::Shape* wh_alt;
    platform::forms::Shape* tl;         // Left and Top - wh's Top: the place in the main window
    platform::forms::Shape* tl_called;  // the same from the calling window's corner
  };
  virtual const SizeMarkers* Markers() const { return nullptr; }
  // Lays the window out inside the client area that the markers gave it
  // (run at load once the size is set; `buttons` when the row shows).
  virtual void LayOutClientArea(bool /*buttons*/) {}
  // What follows "[ n]" in the caption of a window of its own: the current
  // design module (" [CUSTMAS] "); the dictionary windows show nothing there.
  virtual std::string CaptionSuffix() const;
  // Gives the builder back the current object of this window when it is
  // activated (the design module and its building block, where it has them).
  virtual void RestoreCurrentObject();
  // The refusal of a save whose record another user changed meanwhile.
  virtual std::string ChangedByOtherMessage() const { return "This record has been updated by another user."; }
  // The closing full stop of "Call to <name> failed" after a failed read,
  // save or delete ("." or nothing).
  virtual std::string CallFailedStop() const { return ""; }
  // The text before ": " and the status word when a save or delete call
  // came back with the status "UNEXP_ERROR".
  virtual std::string UnexpectedWriteError() const { return "Unexpected error."; }
  // The title of the box that refuses a field's value on leaving.
  virtual std::string FieldCheckTitle() const;
  // The same text after a read ("Unexpected error" or with a full stop).
  virtual std::string UnexpectedReadError() const { return "Unexpected error"; }
  // The message after a save call that did not succeed.
  virtual std::string SaveFailedMessage() const;
  // True when a save in INSERT mode goes back into the attributes (the
  // stored record then updated) instead of to the key.
  virtual bool StaysAfterInsert() const { return false; }
  // The record's own refusal of a delete before the question is asked:
  // false after the refusal was shown.
  virtual bool DeleteRecordAllowed() { return true; }
  // The last question before a save, after the changed-by-another-user
  // test: false when the user declined (nothing is saved).
  virtual bool ConfirmSave(const std::string& /*mode*/) { return true; }
  // After Undo has put the record back on the screen, before the focus
  // returns.
  virtual void RecordRestored() {}
  // Whether the undo gives the focus back when the remembered field shows
  // the same value as the instance's last focused control (a text, a check
  // box's state) rather than only when it is that control.
  virtual bool UndoFocusByShownValue() const { return false; }
  // Per-window steps of the areas (enabled fields and buttons, pages): on
  // the way back to the key area and on entering the attribute area, each
  // once the area and the mode are set and before the focus moves; and
  // after a browse step that read a record.
  virtual void KeyAreaEntered() {}
  virtual void AttributesEntered() {}
  virtual void AfterBrowse() {}
  // A browse that was not refused, whatever it read, before the key area.
  virtual void BrowseEnded() {}
  // A browse the user refused at the leave question: the edit stays.
  virtual void BrowseDeclined() {}
  // The field that becomes gVoFocusField at the first activation, before
  // the window enters its first area (none: gVoFocusField stays as it is).
  virtual platform::forms::Control* FirstFocusField() { return nullptr; }
  // A step of every activation (also after a finder returned), once the
  // focus flags are reset and before a returned key is read.
  virtual void Activated() {}
  // After an activation has read the related row of a value that a finder
  // returned, from the look-up table named: where the focus goes next
  // (nowhere: it stays where it is).
  virtual void RelatedRowRead(const std::string& /*lookup_table*/) {}
  // Just before that read of the related row.
  virtual void BeforeRelatedRead() {}
  // What the right press of the window and of its frames calls, and the
  // mouse moving over them.
  virtual void RightPressPopup() { ShowPopupMenu(); }
  virtual void MovedOverStatus() { RestoreStatusText("all"); }
  // After a read by the window has been shown in its fields.
  virtual void ReadShown() {}
  // That read of the related row itself.
  virtual void ReadRelatedAfterFind(const std::string& lookup_table) { CallGetRecord("READ_RELATED", lookup_table); }
  // False for a window whose activation leaves the main window's toolbar
  // pictures and current-object panels as they are.
  virtual bool ActivateSetsToolbar() const { return true; }
  // True for a window whose later activations skip the check of the field
  // that kept the focus (its GotFocus does not run again). The first
  // activation leaves the check to the field its first area gave the focus.
  virtual bool LaterActivationSkipsCheck() const { return false; }
  // True when a maximised window stays maximised (else it is set back to
  // its normal size at once).
  virtual bool StaysMaximised() const { return false; }
  // For a window that tells its caller at its unload: `app_closing` becomes
  // "Y" when the close goes ahead (after the frame's close question) with
  // the session, the task list or the main window, else "N"; the unload
  // then tells the caller (`return_to_caller`) unless it is "Y".
  void KeepAppClosingFlag(std::string& app_closing, std::function<void()> return_to_caller);
  // True when F1 shows the form's help topic wherever the focus is (else
  // only on the Help button, and the keyword search elsewhere).
  virtual bool HelpTopicAnywhere() const { return false; }
  // Items of the record popup menu that the form adds once the frame has
  // set its own, just before the menu is shown.
  virtual void PopupItems() {}
  // The question before a delete.
  virtual std::string DeleteQuestion() const { return "Delete record?"; }
  // True where a beep comes before the delete question.
  virtual bool BeepsBeforeDeleteQuestion() const { return false; }
  // True when entering the attribute area from one of its fields leaves
  // the focus in that field in this mode.
  virtual bool StaysInEnteredField(const std::string& mode) const { return mode == "UPDATE"; }
  // True when gVsCurrField holds the field key with a blank and the
  // instance number, so that a field of one instance is never checked on
  // leaving after a field of another got the focus (the maintenance
  // windows' fields all do).
  virtual bool CurrFieldNamesInstance() const { return true; }
  // What stands between the field key and the instance number there.
  virtual std::string CurrFieldInstanceSeparator() const { return " "; }
  // True when every field check, run or skipped, leaves gVsSkipFieldCheck
  // "Y" unless a field took the focus meanwhile: a field left before another
  // field got the focus is not checked.
  virtual bool ChecksEndSkipping() const { return false; }
  // A field's entry sets the function buttons as its last step, after it has
  // opened the record area or put the record back and returned to the key
  // area, so that they follow the mode and the record then shown. Otherwise
  // it sets them before either.
  virtual bool FuncButtonsAfterEntry() const { return false; }
  // Opens the regular window through the support module. A form whose own
  // opener does more than the support module's (the skip of the focused
  // field's check) opens it through that opener.
  void OpenInPlaceOfLoadedAlone() override;

  // Wires the focus events of a field.
  void AddField(FieldRules traits);
  void FieldGotFocus(const FieldRules& traits);
  void FieldLostFocus(const FieldRules& traits);
  // The field key of a field of this window ("<form>_mf_<control>").
  std::string FieldKey(const platform::forms::Control& field) const;
  std::string CurrFieldKey(const platform::forms::Control& field) const;
  // A refused value: beep and the message (exclamation icon, app title).
  static void Refuse(const std::string& message);
  static void Refuse(const std::string& message, const std::string& title);
  static void FocusBack();
  void CallSaveRecord(const std::string& mode);
  void CallDeleteRecord();
  // Set by a check whose refusal is a warning that still marks the field
  // invalid: the value stays and the focus goes where the user sent it.
  bool refusal_keeps_value_ = false;

  void CloseClicked() override;

 private:
  void OnLoad();
  void OnActivate();
  void OnResize();
  void OnQueryUnload(bool& cancel, int mode);
  void OnUnload();
  void OnKeyDown(int& key, int shift);
  void SkipCheck() { gVsSkipFieldCheck = "Y"; }

  MaintenanceSupport& support_;
  std::vector<std::unique_ptr<FieldRules>> fields_;
  bool leaving_ = false;
  // GotFocus events of the fields of every form of the frame so far.
  static inline unsigned focus_events_ = 0;
};

}  // namespace appservices
