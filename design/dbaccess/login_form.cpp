#include "design/dbaccess/login_form.h"

#include <filesystem>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace design {

namespace {

// A connect-string value between braces when it holds characters that would
// end it or open another key.
std::string Value(const std::string& v) {
  if (v.find_first_of(";{}=") == std::string::npos) return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

}  // namespace

OdbcLoginForm::OdbcLoginForm() : Form("odbc_login") {
  Caption = "Connect to Data Source";
  SetClientSize(4800, 1980);
  lbl_dsn.Caption = "Data Source:";
  lbl_uid.Caption = "User ID:";
  lbl_pwd.Caption = "Password:";
  txt_pwd.PasswordChar = "*";
  com_ok.Caption = "OK";
  com_ok.Default = true;
  com_cancel.Caption = "Cancel";
  com_cancel.Cancel = true;
  int top = 120;
  const std::pair<platform::forms::Label*, platform::forms::TextBox*> rows[] = {
      {&lbl_dsn, &txt_dsn}, {&lbl_uid, &txt_uid}, {&lbl_pwd, &txt_pwd}};
  for (const auto& pair : rows) {
    pair.first->Move(120, top + 60, 1200, 255);
    pair.second->Move(1440, top, 3240, 315);
    top += 420;
  }
  com_ok.Move(2160, top + 60, 1215, 375);
  com_cancel.Move(3480, top + 60, 1215, 375);
  com_ok.Click += [this] {
    if (!NewFileSettled()) return;
    ok_ = true;
    Hide();
  };
  // The person starts where something is to be given: at the data source
  // when none is offered, else at the user.
  Activate += [this] { (txt_dsn.Text().empty() ? txt_dsn : txt_uid).SetFocus(); };
  com_cancel.Click += [this] { Hide(); };
  QueryUnload += [this](bool& cancel, int mode) {
    // The close box is Cancel: the window stays for the next prompt.
    if (mode == platform::forms::vbFormControlMenu) {
      cancel = true;
      Hide();
    }
  };
}

std::optional<std::string> OdbcLoginForm::Ask(const std::string& connect_string, const std::string& design_file) {
  if (!platform::forms::CurrentUserAgent()) return std::nullopt;
  std::string dsn;
  const std::string up = platform::ToUpperAscii(connect_string);
  if (auto p = up.find("DSN="); p != std::string::npos) {
    auto e = connect_string.find(';', p + 4);
    dsn = connect_string.substr(p + 4, e == std::string::npos ? std::string::npos : e - p - 4);
  }
  // Loaded first: a load starts from the design values, which would undo
  // what is filled in here.
  if (!Loaded()) Load();
  txt_dsn.SetText(dsn.empty() ? design_file : dsn);
  txt_uid.SetText("");
  txt_pwd.SetText("");
  ok_ = false;
  // In the middle of the screen at each prompt, wherever the last one was
  // left.
  Move((platform::forms::Screen().Width - Width) / 2, (platform::forms::Screen().Height - Height) / 2);
  Show(platform::forms::vbModal);
  std::optional<std::string> result;
  if (ok_) {
    const std::string source = txt_dsn.Text();
    const bool path = source.find('/') != std::string::npos || source.find('\\') != std::string::npos;
    result = (path ? DesignFileConnectString(source) : "DSN=" + Value(source)) + ";UID=" + Value(txt_uid.Text()) +
             ";PWD=" + Value(txt_pwd.Text());
  }
  txt_pwd.SetText("");  // the password stays nowhere but in the login values
  return result;
}

bool OdbcLoginForm::NewFileSettled() {
  const std::string source = platform::Trim(txt_dsn.Text());
  if (source.find('/') == std::string::npos && source.find('\\') == std::string::npos) return true;
  std::error_code ec;
  const std::filesystem::path file = NativeDesignFile(source);
  if (std::filesystem::exists(file, ec)) return true;
  // A file that is not there: where a new database may be asked for, it is
  // made when the person says so; elsewhere the person is told and names
  // another.
  if (PromptingFor() != PromptFor::kNewOrOtherDatabase) {
    platform::forms::MsgBox("The database file " + source + " does not exist.", platform::forms::vbExclamation,
                            gVsAppTitle);
    txt_dsn.SetFocus();
    return false;
  }
  if (platform::forms::MsgBox("The database file " + source + " does not exist.\r\nCreate a new database file?",
                              platform::forms::vbYesNo | platform::forms::vbQuestion,
                              gVsAppTitle) != platform::forms::vbYes) {
    txt_dsn.SetFocus();
    return false;
  }
  if (const std::string why = CreateDesignDatabaseFile(file); !why.empty()) {
    platform::forms::MsgBox(why, platform::forms::vbExclamation, gVsAppTitle);
    txt_dsn.SetFocus();
    return false;
  }
  return true;
}

OdbcLoginForm& LoginForm() {
  static OdbcLoginForm form;
  return form;
}

}  // namespace design
