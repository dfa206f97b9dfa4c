// The build client's dialogs: the base with the shared field check, list
// filling and default-button move; session, alias and password dialogs;
// Start Build; remote file and directory selection; confirmations, library
// and session-information dialogs; the description-file fetch dialog; the
// undocumented options; the generator dialogs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/appframe/dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/tree.h"
#include "tools/build/aliases.h"

namespace voltane {

namespace forms = platform::forms;
class CBuildClientApp;

// The session's current library of the kind (0 KRL, 1 QDX); nullopt when
// it cannot be read, after "Unable to get current library." unless `silent`
// is set or the answer is that a library of this kind is not defined (of
// either kind, with `eitherNotDefined`).
std::optional<std::string> CurrentLibrary(CBuildClientApp* app, int kind, bool silent = false,
                                          bool eitherNotDefined = false);

// The help context of a control: 0x80000000 + dialog id * 65536 + control,
// where OK, Cancel and Help count as controls of dialog 187 and the shared
// session fields of dialogs 164, 188 and 189 as controls of 189.
unsigned HelpContext(int dialog, int control);

// The help engine's calls: the topic of a control from a dialog's help
// table (F1, or "context menu" for the right mouse button), and a topic by
// its number. Each is recorded in the journal ("call: help ...").
void ShowTableHelp(unsigned context, bool contextMenu);
void ShowHelpTopic(unsigned context, const char* command = "context");

// A dialog's table of controls with help: (control, its id); the help
// context of each follows the client's rule (HelpContext).
struct HelpEntry {
  forms::Control* control;
  int id;
  int dialog = 0;  // the page of a property sheet; 0: the dialog's own id
};

class CHelpDlgBase : public appframe::Dialog {
 public:
  CHelpDlgBase(CBuildClientApp* app, std::string name, std::string caption, int dialogId);
  int dialog_id() const { return dialog_id_; }
  // The help context of the control in this dialog's table; 0 when it has
  // none (group boxes and controls outside the table).
  unsigned ControlHelp(const forms::Control* control) const;
  // The dialog's answer to F1 on a control and to the right mouse button on
  // one: the control's topic from the table (none for the group boxes).
  void ShowControlHelp(const forms::Control* control) const;
  void ShowContextHelp(const forms::Control* clicked) const;

 protected:
  void OnHelp() override;
  // Sets the table: the dialog's own controls, then OK, Cancel and Help.
  void SetHelpTable(std::vector<HelpEntry> entries);
  // Group boxes around runs of the dialog's rows, in order from the top:
  // once the dialog is laid out, each box encloses its controls with their
  // labels, the rows below it move down to make room and the dialog grows.
  struct GroupBox {
    forms::Frame* box;
    std::vector<forms::Control*> members;
  };
  void SetGroupBoxes(std::vector<GroupBox> groups);
  CBuildClientApp* app_;
  int dialog_id_;

 private:
  void PlaceGroupBoxes();
  std::vector<std::pair<const forms::Control*, unsigned>> help_;
  std::vector<GroupBox> groups_;
};

// Trims the field in place; when empty shows the message, focuses the
// field and answers false.
bool RequireField(forms::TextBox& field, const std::string& message);
// Adds the names, lower case and without versions when asked.
void FillListBox(forms::ListControl& list, const std::vector<std::string>& names, bool cutVersions, bool lowerCase);
// Makes `button` the default push button (only with "Browse on Enter").
void SetDefaultButton(CBuildClientApp* app, forms::CommandButton& button);
// Enables the edit (and button) by the check box when `enable` is set;
// focuses a checked one's edit with its whole text selected.
void EnableByCheckBox(forms::CheckBox& box, forms::TextBox& edit, forms::CommandButton* button, bool enable = true);

class CEnterAliasPasswordDlg : public CHelpDlgBase {
 public:
  CEnterAliasPasswordDlg(CBuildClientApp* app, const std::string& node, const std::string& user);
  ~CEnterAliasPasswordDlg() override;
  forms::Label prompt{this, "prompt"};
  forms::TextBox password{this, "password"};
  std::string answer;

 protected:
  void OnOK() override;
};

class CStartupPasswordDlg : public CHelpDlgBase {
 public:
  explicit CStartupPasswordDlg(CBuildClientApp* app);
  forms::TextBox password{this, "password"};
  int failed = 0;
  bool accepted = false;

 protected:
  void OnOK() override;
};

class CBuildSetPasswordDlg : public CHelpDlgBase {
 public:
  explicit CBuildSetPasswordDlg(CBuildClientApp* app);
  ~CBuildSetPasswordDlg() override;
  forms::Label current_label{this, "current_label"};
  forms::TextBox current{this, "current"};
  forms::TextBox new_password{this, "new_password"};
  forms::TextBox confirmation{this, "confirmation"};

 protected:
  void OnInitDialog() override;
  void OnOK() override;
};

class CSetSessionDlg : public CHelpDlgBase {
 public:
  explicit CSetSessionDlg(CBuildClientApp* app);
  ~CSetSessionDlg() override;
  forms::ComboBox alias{this, "alias"};
  forms::TextBox node{this, "node"};
  forms::TextBox user{this, "user"};
  forms::TextBox password{this, "password"};
  forms::TextBox library{this, "library"};
  forms::TextBox description{this, "description"};
  forms::Frame access_type{this, "access_type"};
  forms::OptionButton vnxnet{this, "vnxnet"};
  forms::OptionButton tcpip{this, "tcpip"};
  forms::CommandButton aliases{this, "aliases"};
  // The answers after OK.
  std::string a_node, a_user, a_password, a_library, a_description;
  int access = 1;  // 0 VNXnet, 1 TCP/IP

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void FillAliases();
  void SelectionChanged();
  void Edited();
  std::vector<CAliasEntry*> items_;
  int none_index_ = -1;
  bool vnx_available_ = false;
  bool filling_ = false;
  bool initialised_ = false;
};

class CNewSessionAliasDlg : public CHelpDlgBase {
 public:
  CNewSessionAliasDlg(CBuildClientApp* app, const CAliasEntry* change);
  forms::TextBox alias_name{this, "alias_name"};
  forms::TextBox node{this, "node"};
  forms::TextBox user{this, "user"};
  forms::TextBox library{this, "library"};
  forms::TextBox description{this, "description"};
  forms::Frame access_type{this, "access_type"};
  forms::OptionButton vnxnet{this, "vnxnet"};
  forms::OptionButton tcpip{this, "tcpip"};
  CAliasEntry result;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  const CAliasEntry* change_;
};

class CKnownSessionsDlg : public CHelpDlgBase {
 public:
  CKnownSessionsDlg(CBuildClientApp* app, CAliasEntry* chosen);
  // The aliases with their pictures (image 0 an alias, 1 the startup
  // alias); a name is renamed in place.
  forms::ListBox list{this, "list"};
  forms::ImageList images{this, "images"};
  forms::CommandButton new_alias{this, "new_alias"};
  forms::CommandButton change{this, "change"};
  forms::CommandButton rename{this, "rename"};
  forms::CommandButton delete_alias{this, "delete_alias"};
  forms::CommandButton mark_startup{this, "mark_startup"};
  forms::CommandButton no_startup{this, "no_startup"};
  std::string startup;
  bool modified = false;
  CAliasEntry* chosen;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void SelectionChanged();
  CAliasEntry* Selected();
  // The item whose text is the name, without regard to case; -1 for none.
  int FindItem(const std::string& name) const;
  // The startup alias's item back to image 0; no startup alias.
  void ClearStartup();
  void OnChange();
  void OnRename();
  void OnLabelEdited(int index, bool cancelled, const std::string& text);
  void OnDelete();
  std::vector<CAliasEntry*> items_;  // each item's entry
};

// Runs Known Sessions; `chosen` (may be null) receives the alias selected
// at OK. Saves or reloads the alias list as the dialog ended.
int RunKnownSessions(CBuildClientApp* app, CAliasEntry** chosen);

class CStartBuildDlg : public CHelpDlgBase {
 public:
  explicit CStartBuildDlg(CBuildClientApp* app);
  forms::TextBox description{this, "description"};
  forms::CommandButton description_files{this, "description_files"};
  forms::CheckBox fetch_description{this, "fetch_description"};
  forms::CheckBox no_description{this, "no_description"};
  forms::TextBox target{this, "target"};
  forms::TextBox init_file{this, "init_file"};
  forms::CommandButton init_files{this, "init_files"};
  forms::TextBox directory{this, "directory"};
  forms::CommandButton directories{this, "directories"};
  forms::TextBox log_file{this, "log_file"};
  forms::CommandButton log_files{this, "log_files"};
  forms::CheckBox log_info{this, "log_info"};
  forms::CommandButton krl_library{this, "krl_library"};
  forms::CommandButton options{this, "options"};
  forms::CommandButton save{this, "save"};
  // The group boxes 1224 to 1227: the description file, the build, its log
  // and the commands.
  forms::Frame description_group{this, "description_group"};
  forms::Frame build_group{this, "build_group"};
  forms::Frame log_group{this, "log_group"};
  forms::Frame commands_group{this, "commands_group"};
  // Takes the fields into the build settings' Start Build part.
  void Store();

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void Enable();
};

class CSelectFileDlg : public CHelpDlgBase {
 public:
  CSelectFileDlg(CBuildClientApp* app, const std::string& caption, const std::string& filter);
  forms::TextBox browse{this, "browse"};
  forms::CommandButton filter_button{this, "filter_button"};
  forms::ListBox directories{this, "directories"};
  forms::ListBox files{this, "files"};
  forms::TextBox selection{this, "selection"};
  forms::CheckBox read_only{this, "read_only"};
  forms::Label filter_label{this, "filter_label"};
  forms::Label directories_label{this, "directories_label"};
  forms::Label files_label{this, "files_label"};
  forms::Label selection_label{this, "selection_label"};
  bool show_read_only = false;
  bool readOnly = true;
  std::string preset, result;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void Refresh();
  std::string filter_, current_;
};

class CSelectDirectoryDlg : public CHelpDlgBase {
 public:
  CSelectDirectoryDlg(CBuildClientApp* app, const std::string& caption, int kind);
  forms::TextBox browse{this, "browse"};
  forms::CommandButton filter_button{this, "filter_button"};
  forms::Label candidates_label{this, "candidates_label"};
  forms::ListBox candidates{this, "candidates"};
  forms::ListBox directories{this, "directories"};
  forms::TextBox selection{this, "selection"};
  forms::Label filter_label{this, "filter_label"};
  forms::Label directories_label{this, "directories_label"};
  forms::Label selection_label{this, "selection_label"};
  std::string preset, result;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void Refresh();
  int kind_;
  std::string current_;
};

// The window text of a selection dialog: prefix and the caption without
// its leading "Select ".
std::string SelectionCaption(const std::string& prefix, const std::string& caption);
// The directory a "*.dir" entry names below `current` ("" when the entry
// is not a directory).
std::string SubdirectorySelection(const std::string& current, std::string entry);

class CBuildConfirmationsDlg : public CHelpDlgBase {
 public:
  explicit CBuildConfirmationsDlg(CBuildClientApp* app);
  forms::Frame confirm_on{this, "confirm_on"};
  forms::CheckBox exit{this, "exit"};
  forms::CheckBox fetch{this, "fetch"};
  forms::CheckBox generate{this, "generate"};
  forms::CheckBox open{this, "open"};
  forms::CheckBox save_settings{this, "save_settings"};
  forms::CheckBox start_build{this, "start_build"};
  forms::CheckBox stop_build{this, "stop_build"};
  forms::CheckBox end_session{this, "end_session"};
  // The confirmation word the boxes show and, after OK, hold.
  unsigned confirmations = 0;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
};
// Shows the confirmations of the settings; after OK stores them, the word's
// other bits kept.
void RunConfirmations(CBuildClientApp* app);

class CSetSessionLibraryDlg : public CHelpDlgBase {
 public:
  CSetSessionLibraryDlg(CBuildClientApp* app, const std::string& caption, int kind);
  forms::TextBox library{this, "library"};
  forms::CommandButton libraries{this, "libraries"};
  std::string result;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  int kind_;
};

class CSessionInformationDlg : public CHelpDlgBase {
 public:
  CSessionInformationDlg(CBuildClientApp* app, const std::string& title, int kind,
                         const std::vector<std::string>& list);
  forms::Label info_label{this, "info_label"};
  forms::ListBox list{this, "list"};
  forms::Frame info_group{this, "info_group"};

 protected:
  void OnInitDialog() override;

 private:
  int kind_;
  const std::vector<std::string>& list_;
};

class CFetchDescriptionFileDlg : public CHelpDlgBase {
 public:
  explicit CFetchDescriptionFileDlg(CBuildClientApp* app);
  forms::TextBox library{this, "library"};
  forms::CommandButton library_button{this, "library_button"};
  forms::TextBox filter{this, "filter"};
  forms::CommandButton filter_button{this, "filter_button"};
  forms::ListBox files{this, "files"};
  forms::TextBox selection{this, "selection"};
  // Group boxes around the library, the filter, the list and the selection.
  forms::Frame library_group{this, "library_group"};
  forms::Frame filter_group{this, "filter_group"};
  forms::Frame files_group{this, "files_group"};
  forms::Frame selection_group{this, "selection_group"};
  std::string result;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void List();
  std::string listed_;
};

// The folder browser: the local folders from the one passed in; a folder
// is entered by choosing it in the list (".." goes up) or typed.
class CFolderBrowserDlg : public appframe::Dialog {
 public:
  CFolderBrowserDlg(const std::string& title, const std::string& path);
  forms::Label title_label{this, "title_label"};
  forms::ListBox folders{this, "folders"};
  forms::TextBox folder{this, "folder"};
  std::string result;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void Fill(const std::string& path);
  std::string start_;
};
// OK with the chosen folder in `path`, or Cancel with it unchanged.
int BrowseForFolder(const std::string& title, std::string& path);
// Makes a chosen folder the process's current directory; Cancel when
// cancelled or when it cannot be made current (after a box saying so).
int ChangeWorkingDirectory();

// The About box: the program's picture and, beside it, its build date, its
// version information and the operating system.
class CBuildAboutDlg : public appframe::Dialog {
 public:
  CBuildAboutDlg();
  forms::Image picture{this, "picture"};
  forms::Label build_date{this, "build_date"};
  forms::Label description{this, "description"};
  forms::Label version{this, "version"};
  forms::Label legal{this, "legal"};
  forms::Label system{this, "system"};

 protected:
  void OnInitDialog() override;
};
// A value of the program's version information ("FileDescription",
// "FileVersion", "LegalCopyright"); "Error N" for a name it does not hold.
std::string VersionValue(const char* name);
// "Mon DD YYYY" of a compiler date ("Mon DD YYYY" or "Mon  D YYYY").
std::string BuildDateText(const std::string& compilerDate);

// The undocumented options: five switches and a command to run.
class CUndocumentedOptionsDlg : public appframe::Dialog {
 public:
  explicit CUndocumentedOptionsDlg(CBuildClientApp* app);
  forms::Frame options_on{this, "options_on"};
  forms::CheckBox option1{this, "option1"}, option2{this, "option2"}, option3{this, "option3"},
      option4{this, "option4"}, option5{this, "option5"}, option6{this, "option6"}, option7{this, "option7"},
      option8{this, "option8"}, option9{this, "option9"};
  forms::TextBox command{this, "command"};

 protected:
  void OnInitDialog() override;

 private:
  CBuildClientApp* app_;
};
void RunUndocumentedOptions(CBuildClientApp* app);

class CDescriptionFileGeneratorDlg : public CHelpDlgBase {
 public:
  explicit CDescriptionFileGeneratorDlg(CBuildClientApp* app);
  forms::TextBox description{this, "description"};
  forms::CheckBox scan_includes{this, "scan_includes"};
  forms::TextBox sources{this, "sources"};
  forms::CommandButton files{this, "files"};
  forms::TextBox compiler{this, "compiler"};
  forms::TextBox linker{this, "linker"};
  forms::TextBox target{this, "target"};
  forms::CommandButton libraries{this, "libraries"};
  forms::CommandButton save{this, "save"};
  // The group boxes 1224 to 1226: the description file, the sources with
  // their switches, the target with its commands.
  forms::Frame description_group{this, "description_group"};
  forms::Frame sources_group{this, "sources_group"};
  forms::Frame target_group{this, "target_group"};
  void Store();

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void PickSources();
};

class CGeneratorLibrariesDlg : public CHelpDlgBase {
 public:
  explicit CGeneratorLibrariesDlg(CBuildClientApp* app);
  // Each field with the button that picks it.
  forms::TextBox object_library{this, "object_library"};
  forms::CommandButton object_button{this, "object_button"};
  forms::TextBox link_libraries{this, "link_libraries"};
  forms::CommandButton link_button{this, "link_button"};
  forms::TextBox option_files{this, "option_files"};
  forms::CommandButton option_button{this, "option_button"};
  forms::TextBox qdx_library{this, "qdx_library"};
  forms::CommandButton qdx_button{this, "qdx_button"};
  // The group boxes 1224 and 1225: the object and link libraries, the
  // option files and the QDX library.
  forms::Frame libraries_group{this, "libraries_group"};
  forms::Frame files_group{this, "files_group"};

 protected:
  void OnOK() override;
};
void RunGeneratorLibraries(CBuildClientApp* app);

// The tree of selected objects: groups (a directory, a KRL library or
// "  (none)  ") at the top level, their objects below. Every item can be
// renamed by editing its text in the tree (`Rename` takes the edit), the
// arrow keys move the focus, the Delete key deletes the focused item, and
// items are moved by dragging them inside the tree.
class CDirectoryTree : public forms::TreeView {
 public:
  CDirectoryTree(forms::Form* form, std::string name);
  // Copies the item with its children under `parent` (none: the top level)
  // after `after` (none: first), deleting each original child once copied;
  // the caller deletes the item itself. The text keeps at most 48
  // characters.
  forms::Node* CopyBranch(forms::Node* item, forms::Node* after, forms::Node* parent);
  // A new item: a group at the end of the top level, or an object as the
  // last child of `group` (before `before` when given).
  forms::Node* AddGroup(const std::string& text, bool library);
  forms::Node* AddItem(forms::Node* group, const std::string& text, forms::Node* before = nullptr,
                       bool first = false);
  static bool IsGroup(const forms::Node* n) { return n->Parent() == nullptr; }
  static bool IsLibrary(const forms::Node* n) { return n->Tag == "1"; }
  // The end of a label edit: an empty text beeps and keeps the old one; a
  // group renamed to a text not ending in "]" or ":" is warned about.
  void Rename(forms::Node* node, const std::string& text);
  // A drop of the dragged item on `target` (none: the empty area).
  void DropItem(forms::Node* dragged, forms::Node* target);
  // The item a drag from `source` over (x, y) would be dropped on: the item
  // there (an item of the tree dragged beside a row's item: the dragged
  // item); none below the last row.
  forms::Node* DropTargetAt(forms::Control& source, forms::Twips x, forms::Twips y) const;
  void DeleteAll();
  // The keys that move the focused (selected) item: Up and Down to the item
  // shown above or below it, Home and End to the first and last shown; Left
  // closes an open item or moves to an object's group, Right opens a closed
  // group or moves to its first object. With none focused, a key focuses
  // the first item (End the last). The item moved to is scrolled into view.
  void MoveFocus(int key);

 private:
  std::string NewKey();
  int next_key_ = 0;
  std::string dragged_;  // the key of the item pressed, which a drag moves
};

// Select Objects: candidate objects from one source (the session's default
// directory, another directory or a KRL library) are added to the tree of
// selected objects, grouped by directory or library; OK returns them as
// one comma-separated text (library objects end in "~").
class CSelectObjectsDlg : public CHelpDlgBase {
 public:
  CSelectObjectsDlg(CBuildClientApp* app, const std::string& caption, int kind);
  forms::OptionButton current_directory{this, "current_directory"};
  forms::OptionButton other_directory{this, "other_directory"};
  forms::TextBox other_text{this, "other_text"};
  forms::CommandButton other_button{this, "other_button"};
  forms::OptionButton krl_library{this, "krl_library"};
  forms::TextBox library_text{this, "library_text"};
  forms::CommandButton library_button{this, "library_button"};
  forms::TextBox filter{this, "filter"};
  forms::CommandButton filter_button{this, "filter_button"};
  forms::ListBox candidates{this, "candidates"};
  CDirectoryTree selected{this, "selected"};
  // The pictures of the tree's items: "object", "directory" (a directory
  // group) and "library" (a library group).
  forms::ImageList tree_images{this, "tree_images"};
  forms::TextBox main_object{this, "main_object"};
  forms::CommandButton add{this, "add"};
  forms::CommandButton all{this, "all"};
  forms::CommandButton main{this, "main"};
  forms::CommandButton remove{this, "remove"};
  forms::CommandButton reset{this, "reset"};
  forms::Label selected_label{this, "selected_label"};
  forms::Label candidates_label{this, "candidates_label"};
  forms::Label main_label{this, "main_label"};
  forms::Label filter_label{this, "filter_label"};
  std::string objects;  // in: the current list; out: the result

  void AddObject(std::string group, const std::string& object, bool library);

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void LayOut();
  void Refresh();
  void CheckGroupKind();
  void SourceChanged();
  void TakeFromList(int index, forms::Node* target, bool dropped);
  int kind_;
  std::string last_group_;  // the key of the group made last
  std::string list_source_;
  int pressed_list_item_ = -1;  // the candidate under the last left press
  int dragged_list_item_ = -1;
};

// The "Build Options" sheet: the Input, Output and Control pages (the tabs
// of `pages`, controls named by page), without an Apply button.
class CBuildOptionsSheet : public CHelpDlgBase {
 public:
  explicit CBuildOptionsSheet(CBuildClientApp* app);
  forms::TabDialog pages{this, "pages", -1, 3};
  forms::CheckBox input_changed{this, "input_changed"};
  forms::TextBox input_changed_text{this, "input_changed_text"};
  forms::CommandButton input_changed_button{this, "input_changed_button"};
  forms::CheckBox input_macro{this, "input_macro"};
  forms::TextBox input_macro_text{this, "input_macro_text"};
  forms::CommandButton input_macro_button{this, "input_macro_button"};
  forms::CheckBox input_rules{this, "input_rules"};
  forms::TextBox input_rules_text{this, "input_rules_text"};
  forms::CommandButton input_rules_button{this, "input_rules_button"};
  forms::CheckBox input_krl{this, "input_krl"};
  forms::TextBox input_krl_class{this, "input_krl_class"};
  forms::CheckBox output_list{this, "output_list"};
  forms::TextBox output_list_text{this, "output_list_text"};
  forms::CommandButton output_list_button{this, "output_list_button"};
  forms::CheckBox output_action{this, "output_action"};
  forms::CheckBox output_qdx{this, "output_qdx"};
  forms::CheckBox output_listings{this, "output_listings"};
  forms::CheckBox output_debug{this, "output_debug"};
  forms::CheckBox output_diag{this, "output_diag"};
  forms::CheckBox control_force{this, "control_force"};
  forms::CheckBox control_override{this, "control_override"};
  forms::CheckBox control_action{this, "control_action"};
  forms::CheckBox control_revise{this, "control_revise"};
  forms::CheckBox control_check{this, "control_check"};
  forms::CheckBox control_sources{this, "control_sources"};
  forms::CheckBox control_skip{this, "control_skip"};
  forms::CheckBox control_ignore{this, "control_ignore"};
  forms::OptionButton severity_warning{this, "severity_warning"};
  forms::OptionButton severity_error{this, "severity_error"};
  forms::OptionButton severity_fatal{this, "severity_fatal"};
  forms::Label krl_class_label{this, "krl_class_label"};

 protected:
  void OnInitDialog() override;

 private:
  void LayOutPages();
};
// Runs the sheet over the build settings; OK writes the pages back (the
// bits the pages do not show are kept).
void RunBuildOptions(CBuildClientApp* app);

}  // namespace voltane
