// The code library client's dialogs: the base class with the busy rule,
// the command dialogs, the view dialogs, library selection, the option
// dialogs (confirmations, password lock, library aliases), the file name
// prompt for fetched elements and the About box.
#pragma once

#include <optional>
#include <string>

#include "platform/appframe/dialog.h"
#include "platform/forms/controls.h"

namespace codelib {

class CLibraryClientApp;
class PCKRLMDIFrame;
struct AliasEntry;

namespace forms = platform::forms;

// Base of the dialogs: while a library request runs, OK, Cancel and Help do
// nothing and the wait cursor shows over it.
class CDlgBase : public appframe::Dialog {
 public:
  CDlgBase(CLibraryClientApp* app, std::string name, std::string caption, int helpContext = 0);

 protected:
  void OnOK() final;
  void OnCancel() final;
  void OnHelp() final;
  virtual void DoOK() { EndDialog(appframe::IDOK); }
  virtual void DoCancel() { EndDialog(appframe::IDCANCEL); }
  // Shows "Input required" (or `title`) with an exclamation icon and puts
  // the focus into the field with its text selected.
  void InputError(forms::TextBox& field, const std::string& text, const std::string& title = "Input required");
  static std::string Read(const forms::TextBox& edit);

  CLibraryClientApp* app_;
  int help_context_;
};

// Fetch, Reserve, Unreserve and Replace: one family of fields.
class CElementCommandDlg : public CDlgBase {
 public:
  enum Kind { kFetch, kReserve, kUnreserve, kReplace };
  CElementCommandDlg(CLibraryClientApp* app, Kind kind);

  forms::TextBox element{this, "element"};
  forms::CheckBox use_generation{this, "use_generation"};
  forms::TextBox generation{this, "generation"};
  forms::TextBox comment{this, "comment"};
  forms::CheckBox rename{this, "rename"};
  forms::TextBox output{this, "output"};
  forms::CheckBox no_local_copy{this, "no_local_copy"};
  forms::CheckBox use_file{this, "use_file"};
  forms::TextBox replacement{this, "replacement"};
  forms::CheckBox keep_reserved{this, "keep_reserved"};
  forms::CheckBox use_reservation{this, "use_reservation"};
  forms::TextBox reservation{this, "reservation"};

 protected:
  void OnInitDialog() override;
  void DoOK() override;

 private:
  void Toggle(forms::CheckBox& box, forms::TextBox& field);
  Kind kind_;
};

// The dialogs of the Create, Insert, Remove and Delete families whose fields
// are texts: each runs one session command on them.
class CSimpleCommandDlg : public CDlgBase {
 public:
  // `presetFirst` and `presetGeneration`, when given, replace the pre-fill.
  CSimpleCommandDlg(CLibraryClientApp* app, int command, std::optional<std::string> presetFirst = std::nullopt,
                    std::optional<std::string> presetGeneration = std::nullopt);

  // In the order a person goes through them; each dialog shows its own.
  forms::TextBox first{this, "first"};
  forms::OptionButton single_generation{this, "single_generation"};
  forms::TextBox generation{this, "generation"};
  forms::TextBox second{this, "second"};
  forms::OptionButton range_generations{this, "range_generations"};
  forms::Label from_label{this, "from_label"};
  forms::TextBox range_from{this, "range_from"};
  forms::Label to_label{this, "to_label"};
  forms::TextBox range_to{this, "range_to"};
  forms::TextBox comment{this, "comment"};
  forms::CheckBox force{this, "force"};
  // Create Element's two questions, each a group of its own.
  forms::Frame used_on{this, "used_on"};
  forms::OptionButton used_no{this, "used_no"};
  forms::OptionButton used_yes{this, "used_yes"};
  forms::Frame file_type{this, "file_type"};
  forms::OptionButton text_file{this, "text_file"};
  forms::OptionButton binary_file{this, "binary_file"};

 protected:
  void OnInitDialog() override;
  void DoOK() override;

 private:
  void RangeMode(bool range);
  int command_;
  std::optional<std::string> preset_first_, preset_generation_;
};

// Runs the chooser of a family (Create, Insert, Remove, Delete, View).
void RunChooser(CLibraryClientApp* app, int chooser);
// Runs the dialog of a command number.
void RunCommandDialog(CLibraryClientApp* app, int command);

// The listing dialogs: View Element, Generation, Group, Class,
// Reservations, History.
class CViewDlg : public CDlgBase {
 public:
  CViewDlg(CLibraryClientApp* app, int command);

  forms::TextBox name{this, "name"};
  forms::TextBox generation{this, "generation"};
  forms::CheckBox use_reservation{this, "use_reservation"};
  forms::TextBox reservation{this, "reservation"};
  forms::CheckBox use_user{this, "use_user"};
  forms::TextBox user{this, "user"};
  forms::CheckBox use_since{this, "use_since"};
  forms::TextBox since{this, "since"};
  forms::CheckBox use_before{this, "use_before"};
  forms::TextBox before{this, "before"};

 protected:
  void OnInitDialog() override;
  void DoOK() override;

 private:
  int command_;
};

// Browses the local folders and makes one current (the drive list holds
// the one drive of the file system, "[-c-]").
class CChangeDirectoryDlg : public CDlgBase {
 public:
  explicit CChangeDirectoryDlg(CLibraryClientApp* app);
  forms::ListBox files{this, "files"};
  forms::ListBox directories{this, "directories"};
  forms::ListBox drives{this, "drives"};
  forms::Label current{this, "current"};

 protected:
  void OnInitDialog() override { Refresh(); }
  void DoCancel() override;

 private:
  void Refresh();
  std::string remembered_;
  bool refreshing_ = false;
  bool focused_ = false;
};

class CSetLibraryDlg : public CDlgBase {
 public:
  explicit CSetLibraryDlg(CLibraryClientApp* app);

  forms::Frame access{this, "access"};
  forms::OptionButton vnxnet{this, "vnxnet"};
  forms::OptionButton tcpip{this, "tcpip"};
  forms::OptionButton alias{this, "alias"};
  forms::Label node_label{this, "node_label"};
  forms::TextBox node{this, "node"};
  forms::Label user_label{this, "user_label"};
  forms::TextBox user{this, "user"};
  forms::Label password_label{this, "password_label"};
  forms::TextBox password{this, "password"};
  forms::Label library_label{this, "library_label"};
  forms::TextBox library{this, "library"};
  forms::ComboBox aliases{this, "aliases"};

 protected:
  void OnInitDialog() override;
  void DoOK() override;

 private:
  void Mode(int network, bool aliasMode);
  int network_ = 0;
  bool alias_mode_ = false;
};

// Asks for the remote account's password; nullopt when cancelled.
std::optional<std::string> AskRemotePassword(CLibraryClientApp* app);

class CRemotePasswordDlg : public CDlgBase {
 public:
  explicit CRemotePasswordDlg(CLibraryClientApp* app);
  forms::TextBox password{this, "password"};
  std::optional<std::string> answer;

 protected:
  void DoOK() override;
};

// Connects to the start-up library while saying so.
class CStartupLibraryDlg : public appframe::Dialog {
 public:
  explicit CStartupLibraryDlg(CLibraryClientApp* app);
  // Shows itself, connects (setting the frame's connected flag) and closes.
  void Run();
  forms::Label text1{this, "text1"};
  forms::Label text2{this, "text2"};

 private:
  CLibraryClientApp* app_;
};

class CConfirmationsDlg : public CDlgBase {
 public:
  explicit CConfirmationsDlg(CLibraryClientApp* app);
  forms::Frame confirm_on{this, "confirm_on"};
  forms::ControlArray<forms::CheckBox> confirm{this, "confirm"};  // by bit 0 .. 9

 protected:
  void OnInitDialog() override;
  void DoOK() override;
};

class CSetPasswordDlg : public CDlgBase {
 public:
  explicit CSetPasswordDlg(CLibraryClientApp* app);
  forms::Label current_label{this, "current_label"};
  forms::TextBox current{this, "current"};
  forms::TextBox new_password{this, "new_password"};
  forms::TextBox confirmation{this, "confirmation"};

 protected:
  void OnInitDialog() override;
  void DoOK() override;
};

class CEnterPasswordDlg : public appframe::Dialog {
 public:
  explicit CEnterPasswordDlg(CLibraryClientApp* app);
  forms::Label prompt{this, "prompt"};
  forms::TextBox password{this, "password"};

 protected:
  void OnOK() override;
  void OnHelp() override;

 private:
  CLibraryClientApp* app_;
  int failures_ = 0;
};

class CLibraryAliasesDlg : public CDlgBase {
 public:
  explicit CLibraryAliasesDlg(CLibraryClientApp* app);
  forms::ListBox list{this, "list"};
  forms::CommandButton new_alias{this, "new_alias"};
  forms::CommandButton rename_alias{this, "rename_alias"};
  forms::CommandButton change_alias{this, "change_alias"};
  forms::CommandButton delete_alias{this, "delete_alias"};
  bool changed = false;
  CLibraryClientApp* app() const { return app_; }
  // The name of the entry the buttons act on; empty when the list is empty.
  std::string CurrentName() const;
  void SelectFirst();
  void EnableButtons();

 protected:
  void OnInitDialog() override;
  void DoOK() override;

 private:
  void Delete();
};

// New KRL Alias and Change KRL Alias: the same fields.
class CAliasFieldsDlg : public CDlgBase {
 public:
  CAliasFieldsDlg(CLibraryAliasesDlg* owner, bool change);
  forms::Frame network{this, "network"};
  forms::OptionButton vnxnet{this, "vnxnet"};
  forms::OptionButton tcpip{this, "tcpip"};
  forms::Label node_label{this, "node_label"};
  forms::TextBox node{this, "node"};
  forms::TextBox user{this, "user"};
  forms::TextBox library{this, "library"};
  forms::TextBox alias_name{this, "alias_name"};
  forms::Frame group{this, "group"};

 protected:
  void OnInitDialog() override;
  void DoOK() override;

 private:
  void Network(int network);
  CLibraryAliasesDlg* owner_;
  bool change_;
  int network_ = 0;
  std::string name_;
};

class CNewAliasNameDlg : public CDlgBase {
 public:
  explicit CNewAliasNameDlg(CLibraryAliasesDlg* owner);
  forms::TextBox new_name{this, "new_name"};

 protected:
  void OnInitDialog() override;
  void DoOK() override;

 private:
  CLibraryAliasesDlg* owner_;
};

class CSelectStartupLibraryDlg : public CDlgBase {
 public:
  explicit CSelectStartupLibraryDlg(CLibraryClientApp* app);
  forms::ListBox list{this, "list"};
  forms::CommandButton no_startup{this, "no_startup"};

 protected:
  void OnInitDialog() override;
  void DoOK() override;
};

// The local name of a fetched element whose name cannot be used.
class CFileNameTooLongDlg : public CDlgBase {
 public:
  CFileNameTooLongDlg(CLibraryClientApp* app, std::string oldName, std::string suggested);
  forms::TextBox old_name{this, "old_name"};
  forms::TextBox suggested_name{this, "suggested_name"};
  std::optional<std::string> chosen;

 protected:
  void OnInitDialog() override;
  void DoOK() override;

 private:
  std::string old_, suggested_;
};

// Asks a comment for a command started by a drop.
class CEnterCommentDlg : public appframe::Dialog {
 public:
  explicit CEnterCommentDlg(CLibraryClientApp* app);
  forms::Label prompt{this, "prompt"};
  forms::TextBox comment{this, "comment"};
  std::string text;
  bool cancelled = false;

 protected:
  void OnOK() override;
  void OnCancel() override;

 private:
  CLibraryClientApp* app_;
};

// Runs the library command `code` on a dropped view line (into `group` or
// `cls` when it was dropped on a line of another view). 1 or 0 as the
// command; 1 after a dialog was shown; 0 for a cancelled comment.
int PerformDropAction(CLibraryClientApp* app, int code, const struct CViewLine& drag, const std::string& group,
                      const std::string& cls);

class CAboutDlg : public appframe::Dialog {
 public:
  CAboutDlg();
  // The picture, 72 x 73 pixels at 15, 18 of the client area.
  forms::Image picture{this, "picture"};
  forms::Label version{this, "version"};
  forms::Label notice{this, "notice"};
  forms::Label product{this, "product"};
};

}  // namespace codelib
