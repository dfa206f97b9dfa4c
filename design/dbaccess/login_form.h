// The login window of a prompted connect ("AUTO"/"AUTO"): it asks for what
// an ODBC driver manager's prompt would ask (data source, user, password)
// and gives the completed connect string back to the connect.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/controls.h"

namespace design {

class OdbcLoginForm : public platform::forms::Form {
 public:
  OdbcLoginForm();

  platform::forms::Label lbl_dsn{this, "lbl_dsn"};
  platform::forms::TextBox txt_dsn{this, "txt_dsn"};
  platform::forms::Label lbl_uid{this, "lbl_uid"};
  platform::forms::TextBox txt_uid{this, "txt_uid"};
  platform::forms::Label lbl_pwd{this, "lbl_pwd"};
  platform::forms::TextBox txt_pwd{this, "txt_pwd"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};

  // Shows the window modally with the data source of `connect_string`
  // filled in, or `design_file` (the design database file the connect
  // offers, or none) when the string names no data source; the completed connect
  // string, or nothing when the user cancels (or nobody is there to answer).
  std::optional<std::string> Ask(const std::string& connect_string, const std::string& design_file = "");

 private:
  // OK with a database file that is not there: made where a new database
  // may be asked for and the person agrees; else the person is told. False
  // when the window stays open for another name.
  bool NewFileSettled();
  bool ok_ = false;
};

// The one login window of the process.
OdbcLoginForm& LoginForm();

// The key=value parts of an ODBC connect string in their order, a value
// between braces taken whole (braces kept); parts without "=" are skipped.
std::vector<std::pair<std::string, std::string>> ConnectStringPairs(const std::string& connect_string);
// `completed` (what the login window gives back) followed by every key of
// `given` that it does not set itself: the window sets the data source
// (DSN, or DRIVER and the keys of a design database file), UID and PWD, so
// a DATABASE= of the sign-in, for one, reaches the driver.
std::string WithKeptKeys(const std::string& completed, const std::string& given);

}  // namespace design
