// The dialogs of the data-source setup: the data-source dialog (100) and
// the driver-wide options (150), on the form run time.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "setup/dsn_setup.h"

namespace setup::kelstrup {

// Dialog 100: one data source.
class ConfigureDlg : public platform::forms::Form {
 public:
  ConfigureDlg();
  platform::forms::Label name_label{this, "lbl_dsn"};            // 101
  platform::forms::TextBox name_edit{this, "txt_dsn"};           // 102
  platform::forms::Label desc_label{this, "lbl_desc"};           // 103
  platform::forms::TextBox desc_edit{this, "txt_desc"};          // 104
  platform::forms::Frame user_group{this, "grp_user"};           // 117
  platform::forms::Label user_label{this, "lbl_user"};           // 118
  platform::forms::TextBox user_edit{this, "txt_user"};          // 119
  platform::forms::Label password_label{this, "lbl_password"};   // 120
  platform::forms::TextBox password_edit{this, "txt_password"};  // 121
  platform::forms::Frame server_group{this, "grp_server"};       // 105
  platform::forms::Label facility_label{this, "lbl_facility"};   // 110
  platform::forms::TextBox facility_edit{this, "txt_facility"};  // 111
  platform::forms::Label access_label{this, "lbl_access"};       // 106
  platform::forms::TextBox access_edit{this, "txt_access"};      // 107
  platform::forms::Label server_label{this, "lbl_server"};       // 108
  platform::forms::TextBox server_edit{this, "txt_server"};      // 109
  platform::forms::Frame translation_group{this, "grp_translation"};  // 112
  platform::forms::Label translator_label{this, "lbl_translator"};    // 114
  platform::forms::CommandButton select{this, "cmd_select"};          // 113
  platform::forms::CommandButton ok{this, "cmd_ok"};                  // 1
  platform::forms::CommandButton cancel{this, "cmd_cancel"};          // 2
  platform::forms::CommandButton help{this, "cmd_help"};              // 115
  platform::forms::CommandButton global_options{this, "cmd_global"};  // 116

  int end_code = 2;     // what the dialog ended with: 1 OK, 2 Cancel
  bool saved = false;   // OK stored the data source

 private:
  void Init();
  void UpdateOk();
  void End(int code);
};

// Dialog 150: the settings of every data source of the driver.
class GlobalOptionsDlg : public platform::forms::Form {
 public:
  GlobalOptionsDlg();
  platform::forms::Label wbuf_label{this, "lbl_wbuf"};         // 151
  platform::forms::TextBox wbuf_edit{this, "txt_wbuf"};        // 152
  platform::forms::Label rbuf_label{this, "lbl_rbuf"};         // 153
  platform::forms::TextBox rbuf_edit{this, "txt_rbuf"};        // 154
  platform::forms::Label cache_label{this, "lbl_cache"};       // 155
  platform::forms::TextBox cache_edit{this, "txt_cache"};      // 156
  platform::forms::Label encode_label{this, "lbl_encode"};     // 157
  platform::forms::TextBox encode_edit{this, "txt_encode"};    // 158
  platform::forms::CheckBox authorize{this, "chk_authorize"};  // 159
  platform::forms::CommandButton ok{this, "cmd_ok"};           // 1
  platform::forms::CommandButton cancel{this, "cmd_cancel"};   // 2
  platform::forms::CommandButton browse{this, "cmd_browse"};   // 160

  int end_code = 2;

 private:
  void Init();
  void End(int code);
};

// The open dialogs (null when none is open), for whoever drives them.
ConfigureDlg* OpenConfigureDialog();
GlobalOptionsDlg* OpenGlobalOptionsDialog();

// Runs dialog 100 modally over the window `owner` (a form's handle; an
// unknown handle centres the dialog on the screen). Answers what the dialog
// ended with; *saved tells whether OK stored the data source.
int RunConfigureDialog(HWND owner, bool* saved);

// Moves `dialog` to the middle of `owner` (the screen when null), kept on
// the screen.
void _CenterDialog(platform::forms::Form& dialog, const platform::forms::Form* owner);

}  // namespace setup::kelstrup
