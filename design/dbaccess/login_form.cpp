#include "design/dbaccess/login_form.h"

#include <filesystem>
#include <set>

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

std::vector<std::pair<std::string, std::string>> ConnectStringPairs(const std::string& connect_string) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t at = 0;
  while (at < connect_string.size()) {
    const std::size_t eq = connect_string.find('=', at), semi = connect_string.find(';', at);
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
      // A part without a value ("" between two ";", or a bare word).
      if (semi == std::string::npos) break;
      at = semi + 1;
      continue;
    }
    std::string key = platform::Trim(connect_string.substr(at, eq - at));
    std::size_t end = eq + 1;
    if (end < connect_string.size() && connect_string[end] == '{') {
      // A value between braces runs to its closing brace; "}}" stands for
      // one brace inside it.
      for (++end; end < connect_string.size(); ++end) {
        if (connect_string[end] != '}') continue;
        if (end + 1 < connect_string.size() && connect_string[end + 1] == '}') {
          ++end;
          continue;
        }
        ++end;
        break;
      }
    }
    end = connect_string.find(';', end);
    if (end == std::string::npos) end = connect_string.size();
    if (!key.empty()) pairs.emplace_back(std::move(key), connect_string.substr(eq + 1, end - eq - 1));
    at = end + 1;
  }
  return pairs;
}

std::string WithKeptKeys(const std::string& completed, const std::string& given) {
  std::set<std::string> set;
  for (const auto& [key, value] : ConnectStringPairs(completed)) set.insert(platform::ToUpperAscii(key));
  // The window decides the data source and the login: a design database
  // file in place of a data source name drops the name, and the reverse.
  for (const char* key : {"DSN", "FILEDSN", "DRIVER", "UID", "PWD"}) set.insert(key);
  std::string out = completed;
  for (const auto& [key, value] : ConnectStringPairs(given)) {
    if (!set.insert(platform::ToUpperAscii(key)).second) continue;
    if (!out.empty() && out.back() != ';') out += ';';
    out += key + "=" + value;
  }
  return out;
}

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
  // Owned by the window that asked for the sign-in, where one did.
  SetOwnerForm(gVoPromptParent);
  Show(platform::forms::vbModal);
  SetOwnerForm(nullptr);
  std::optional<std::string> result;
  if (ok_) {
    const std::string source = txt_dsn.Text();
    const bool path = source.find('/') != std::string::npos || source.find('\\') != std::string::npos;
    result = WithKeptKeys((path ? DesignFileConnectString(source) : "DSN=" + Value(source)) +
                              ";UID=" + Value(txt_uid.Text()) + ";PWD=" + Value(txt_pwd.Text()),
                          connect_string);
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
