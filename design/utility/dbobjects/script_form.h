// The Generate SQL Script window "cre_sql_script": the design dictionary of
// the open dataset as a script file for SQL Server, Oracle7 or Rdb.
#pragma once

#include <string>

#include "design/utility/dbobjects/dialog_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace dbobjects {

class CreSqlScript : public platform::forms::Form {
 public:
  platform::forms::Frame copy_frame{this, "copy_frame"};
  platform::forms::Label Label1{this, "Label1"};
  platform::forms::Panel3D pan_from_db{this, "pan_from_db"};
  platform::forms::Frame frame_option{this, "frame_option"};
  platform::forms::OptionButton opt_sqlsrv{this, "opt_sqlsrv"};
  platform::forms::OptionButton opt_ora{this, "opt_ora"};
  platform::forms::OptionButton opt_rdb{this, "opt_rdb"};
  platform::forms::Label Label3{this, "Label3"};
  platform::forms::Panel3D pan_filename{this, "pan_filename"};
  platform::forms::TextBox filename{this, "filename"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  platform::forms::CommandButton com_from_db{this, "com_from_db"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};

  CreSqlScript();

  // The default file name (without ".SQL") for the open dataset.
  static std::string DefaultFileName(const std::string& dataset);

 private:
  void OnLoad();
  void Generate();
  std::unique_ptr<DialogFormScope> dialog_;
};

}  // namespace dbobjects
